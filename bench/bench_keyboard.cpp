// The on-screen keyboard: setting up every cap after a shift click, and painting the
// whole keyboard at 1040 x 248.
#include "QtBenchmarkMain.h"

#include "input/KeyboardLayout.h"
#include "keyboard/ScriptKeyboardView.h"

#include <QImage>
#include <QPainter>
#include <memory>

using namespace quillo;

namespace {

struct Keyboard
{
    Keyboard()
    {
        view.resize(1040, 248);
        view.setForcedAppearance(false);
        // Taps far apart never lock caps.
        view.setClock([this] { return now += 1000; });
        view.show();
        QApplication::processEvents();
    }
    void paint()
    {
        QPainter painter(&image);
        view.render(&painter);
    }

    keyboard::ScriptKeyboardView view{input::KeyboardLayout::sgaw()};
    QImage image{QSize(1040, 248), QImage::Format_ARGB32_Premultiplied};
    qint64 now = 0;
};

// A shift click: the shift state flips and every cap is set up for it.
void RefreshKeyCaps(benchmark::State &state)
{
    Keyboard keyboard;
    keyboard.paint();
    const auto shift = keyboard::KeyKind::of(keyboard::KeyKind::Type::shift);
    for (auto _ : state)
        keyboard.view.keyPressUpInside(shift);
}

// A shift click up to the painted frame, the changed caps shaped again.
void ShiftClickToFrame(benchmark::State &state)
{
    Keyboard keyboard;
    keyboard.paint();
    const auto shift = keyboard::KeyKind::of(keyboard::KeyKind::Type::shift);
    for (auto _ : state) {
        keyboard.view.keyPressUpInside(shift);
        keyboard.paint();
    }
}

// The first shift click of a keyboard that was shown and idle for a moment, up to its
// frame.
void FirstShiftClickToFrame(benchmark::State &state)
{
    const auto shift = keyboard::KeyKind::of(keyboard::KeyKind::Type::shift);
    for (auto _ : state) {
        state.PauseTiming();
        auto keyboard = std::make_unique<Keyboard>();
        keyboard->paint();
        QApplication::processEvents();
        state.ResumeTiming();
        keyboard->view.keyPressUpInside(shift);
        keyboard->paint();
        state.PauseTiming();
        keyboard.reset();
        state.ResumeTiming();
    }
}

// One repaint of the whole keyboard, nothing changed.
void Repaint(benchmark::State &state)
{
    Keyboard keyboard;
    keyboard.paint();
    for (auto _ : state)
        keyboard.paint();
}

BENCHMARK(RefreshKeyCaps)->Unit(benchmark::kMicrosecond);
BENCHMARK(ShiftClickToFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(FirstShiftClickToFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(Repaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runBenchmarksInApplication(argc, argv);
}
