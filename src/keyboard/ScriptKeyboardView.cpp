/*
 * Builds five rows of key caps, places them within the widget, and turns their presses into edits
 * of a text target. Backspace acts on the press and then repeats; the other keys act on release.
 * On-screen shift and caps lock are kept apart from the physical Shift and Alt, which a filter on
 * the application follows while the view is shown. When any of these or the layout's name changes,
 * refreshKeyCaps relabels the caps and schedules the drawing of the other shift state. The target
 * is looked up anew for each edit, since the focus may have moved.
 */
#include "keyboard/ScriptKeyboardView.h"

#include "input/KeyboardLanguage.h"
#include "input/KeyboardLayout.h"
#include "input/PhysicalKeys.h"
#include "keyboard/KeyCap.h"
#include "keyboard/KeyCapGlyphs.h"
#include "keyboard/LineEditInput.h"
#include "keyboard/ScriptFieldTyping.h"
#include "keyboard/TextInputTarget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>

namespace quillo::keyboard {

namespace {

using Type = KeyKind::Type;

// The backspace repeat on the event loop: one timer, first after the delay, then at the
// interval.
class QtRepeatTimer final : public ScriptKeyboardView::RepeatTimer
{
public:
    QtRepeatTimer()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // From the first timeout on the timer runs at the repeat interval: start(500, 100,
            // tick) ticks after 500, 600 and 700 ms.
            m_timer.setInterval(m_interval);
            if (m_tick)
                m_tick();
        });
    }
    void start(int firstDelayMs, int intervalMs, std::function<void()> tick) override
    {
        m_tick = std::move(tick);
        m_interval = intervalMs;
        m_timer.start(firstDelayMs);
    }
    void stop() override
    {
        m_timer.stop();
        m_tick = nullptr;
    }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    int m_interval = 0;
    std::function<void()> m_tick;
};

// Counts from its own first call, so only the difference between two readings means anything.
qint64 monotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

} // namespace

// Only the layout's address is kept, so the layout must outlive the view or be replaced through
// applyLayout first.
ScriptKeyboardView::ScriptKeyboardView(const input::KeyboardLayout &layout, QWidget *parent)
    : QWidget(parent), m_keyboardLayout(&layout), m_deleteRepeat(std::make_unique<QtRepeatTimer>()),
      m_clock(&monotonicMs)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(820, 240);
    m_prepareTimer = new QTimer(this);
    m_prepareTimer->setSingleShot(true);
    // A single shot of zero length fires when the event loop next gets to it, so several refreshes
    // in a row lead to one round of drawing.
    m_prepareTimer->setInterval(0);
    connect(m_prepareTimer, &QTimer::timeout, this, &ScriptKeyboardView::prepareOtherShiftState);
    // The order matters: refreshKeyCaps starts the timer made above and labels the caps made here.
    buildRows();
    refreshKeyCaps();
}

ScriptKeyboardView::~ScriptKeyboardView()
{
    removeModifierMonitor();
    if (m_deleteRepeat)
        m_deleteRepeat->stop();
}

void ScriptKeyboardView::buildRows()
{
    // The caps are children of the view, so without this a rebuild would leave the old ones lying
    // under the new.
    for (const auto &row : m_rows) {
        for (const Key &key : row)
            delete key.control;
    }
    m_rows.clear();

    const QStringView order = input::KeyboardLayout::keyOrder();
    // Makes `count` keys of one unit each from neighboring characters of the key order, beginning
    // at `from`.
    auto characters = [&](qsizetype from, qsizetype count) {
        std::vector<std::pair<KeyKind, qreal>> keys;
        for (qsizetype i = from; i < from + count; ++i)
            keys.emplace_back(KeyKind::characterKey(order.mid(i, 1).toString()), 1.0);
        return keys;
    };
    // The rows take 13, 13, 11 and 10 characters, so the key order must hold 47 in exactly this
    // sequence. Widths are in units: the rows add up to 14, except the second with 13, which
    // layoutKeys centers.
    std::vector<std::vector<std::pair<KeyKind, qreal>>> table(5);
    table[0] = characters(0, 13);
    table[0].emplace_back(KeyKind::of(Type::backspace), 1.0);
    table[1] = characters(13, 13);
    table[2] = characters(26, 11);
    table[2].emplace_back(KeyKind::of(Type::newline), 3.0);
    table[3].emplace_back(KeyKind::of(Type::shift), 2.0);
    for (auto &key : characters(37, 10))
        table[3].push_back(key);
    table[3].emplace_back(KeyKind::of(Type::shift), 2.0);
    table[4] = {{KeyKind::of(Type::nextLanguage), 1.5},
                {KeyKind::of(Type::space), 11.0},
                {KeyKind::of(Type::dismiss), 1.5}};

    for (const auto &rowKeys : table) {
        std::vector<Key> row;
        for (const auto &[kind, units] : rowKeys) {
            auto *control = new KeyCap(kind, this);
            control->setForcedAppearance(m_forcedDark);
            // The kind is copied into the handler, since the table it comes from is gone when this
            // method returns.
            connect(control, &KeyCap::pressDown, this, [this, kind = kind] { keyPressDown(kind); });
            connect(control, &KeyCap::pressUpInside, this, [this, kind = kind] { keyPressUpInside(kind); });
            connect(control, &KeyCap::pressCancel, this, &ScriptKeyboardView::cancelDeleteRepeat);
            // Children added to a view that is already visible stay hidden until shown.
            control->show();
            row.push_back({kind, units, control});
        }
        m_rows.push_back(std::move(row));
    }
    layoutKeys();
}

KeyCap *ScriptKeyboardView::control(const KeyKind &kind) const
{
    // Shift is in the table twice and both keys compare equal, so the left one is returned. A kind
    // that is on no key gives null.
    for (const auto &row : m_rows) {
        for (const Key &key : row) {
            if (key.kind == kind)
                return key.control;
        }
    }
    return nullptr;
}

const input::KeyboardLayout &ScriptKeyboardView::effectiveLayout() const
{
    // While the physical Alt is held, the caps show and type English whatever layout is set.
    return m_physicalOptionDown ? input::englishLayout() : *m_keyboardLayout;
}

void ScriptKeyboardView::prepareOtherShiftState()
{
    // Nothing is drawn ahead for a hidden view; showEvent starts the timer again.
    if (!isVisible())
        return;
    const input::KeyboardLayout &layout = effectiveLayout();
    // The opposite of the state on show, so title and hint trade places compared with
    // refreshKeyCaps. The rules for both must stay the same in the two methods, or the picture
    // drawn ahead will not be the one needed.
    const bool shifted = !effectiveShift();
    for (const auto &row : m_rows) {
        for (const Key &key : row) {
            // On the special keys neither title nor hint depends on shift, so there is nothing to
            // draw ahead for them.
            if (key.kind.type != Type::character)
                continue;
            const QString out = layout.text(key.kind.character, shifted).value_or(QString());
            const QString alt = layout.text(key.kind.character, !shifted).value_or(QString());
            key.control->preparePicture(
                m_capText.displayText(out),
                !alt.isEmpty() && alt != out ? std::optional(m_capText.displayText(alt)) : std::nullopt);
        }
    }
}

void ScriptKeyboardView::refreshKeyCaps()
{
    // Once the caps are drawn, the other shift state is drawn ahead while nothing happens.
    m_prepareTimer->start();
    const input::KeyboardLayout &layout = effectiveLayout();
    const bool shifted = effectiveShift();
    for (const auto &row : m_rows) {
        for (const Key &key : row) {
            KeyCap *cap = key.control;
            KeyCapGlyphs *glyphs = cap->glyphs();
            QString label;
            bool prominent = false;
            switch (key.kind.type) {
            case Type::shift:
                // Caps lock is tested first, because locking sets the shifted flag as well.
                cap->setSymbol(m_isCapsLocked ? QStringLiteral("capslock.fill")
                               : shifted      ? QStringLiteral("shift.fill")
                                              : QStringLiteral("shift"));
                label = QStringLiteral("Shift");
                prominent = shifted;
                break;
            case Type::backspace:
                cap->setSymbol(QStringLiteral("delete.left"));
                label = QStringLiteral("Backspace");
                break;
            case Type::space:
                cap->setSymbol({});
                // Names what the keys type at the moment, in step with effectiveLayout: English
                // while Alt is held, otherwise the layout's own name.
                glyphs->setTitle(
                    m_physicalOptionDown
                        ? QStringLiteral("English (%1)")
                              .arg(QLatin1String(input::alternateKeyName(input::currentKeyPlatform())))
                        : m_keyboardLayout->name());
                glyphs->setRequestedFontSize(14);
                label = QStringLiteral("Space");
                break;
            case Type::newline:
                cap->setSymbol({});
                glyphs->setTitle(QStringLiteral("return"));
                glyphs->setRequestedFontSize(14);
                label = QStringLiteral("Return");
                break;
            case Type::nextLanguage:
                cap->setSymbol(QStringLiteral("globe"));
                label = QStringLiteral("Next Keyboard");
                break;
            case Type::dismiss:
                cap->setSymbol(QStringLiteral("keyboard.chevron.compact.down"));
                label = QStringLiteral("Hide Keyboard");
                break;
            case Type::character: {
                // A key the layout has no text for gets an empty title. The hint shows what the
                // other shift state types, but only if that is something different: a key with "a"
                // and "A" shows "a" with the hint "A", and one with the same text in both states
                // shows no hint.
                const QString out = layout.text(key.kind.character, shifted).value_or(QString());
                const QString alt = layout.text(key.kind.character, !shifted).value_or(QString());
                cap->setSymbol({});
                glyphs->setTitle(m_capText.displayText(out));
                glyphs->setRequestedFontSize(20);
                glyphs->setHint(!alt.isEmpty() && alt != out ? std::optional(m_capText.displayText(alt))
                                                             : std::nullopt);
                label = m_capText.accessibilityLabel(out);
                break;
            }
            }
            if (cap->accessibleName() != label)
                cap->setAccessibleName(label);
            cap->setProminent(prominent);
        }
    }
}

TextInputTarget *ScriptKeyboardView::target() const
{
    // A field of this window that has the keyboard (the note's title, say) is typed into;
    // otherwise the text view, which then takes the keyboard.
    if (QLineEdit *field = ScriptFieldTyping::typedField(QApplication::focusWidget());
        field && field->window() == window())
        return LineEditInput::of(field);
    // The cast goes across from the widget to a separate interface. A text view that does not
    // implement it gives null, and the callers then type nothing.
    return m_textView ? dynamic_cast<TextInputTarget *>(m_textView.data()) : nullptr;
}

TextInputTarget *ScriptKeyboardView::focusedTarget() const
{
    TextInputTarget *input = target();
    if (input) {
        QWidget *widget = input->inputWidget();
        // The target is chosen before the focus moves, so this change of focus cannot send the
        // current edit elsewhere.
        if (widget && !widget->hasFocus())
            widget->setFocus(Qt::OtherFocusReason);
    }
    return input;
}

void ScriptKeyboardView::keyPressDown(const KeyKind &kind)
{
    if (kind.type != Type::backspace)
        return;
    // The first deletion happens at once; the repeat takes over only after its delay, so a short
    // tap deletes once.
    if (TextInputTarget *input = focusedTarget())
        input->deleteBackward();
    startDeleteRepeat();
}

void ScriptKeyboardView::startDeleteRepeat()
{
    m_deleteRepeat->stop();
    // The guarded pointer turns null with the view, so a tick that outlives it does nothing.
    QPointer<ScriptKeyboardView> self(this);
    m_deleteRepeat->start(deleteRepeatDelayMs, deleteRepeatIntervalMs, [self] {
        // Nothing to delete from once the text view is gone; the repeat idles until stopped.
        if (!self)
            return;
        // Uses target() and not focusedTarget(): the repeat follows the focus but does not pull it
        // back on every tick.
        if (TextInputTarget *input = self->target())
            input->deleteBackward();
    });
}

void ScriptKeyboardView::cancelDeleteRepeat()
{
    m_deleteRepeat->stop();
}

bool ScriptKeyboardView::isDeleteRepeating() const
{
    return m_deleteRepeat->isActive();
}

void ScriptKeyboardView::keyPressUpInside(const KeyKind &kind)
{
    // Ends the repeat of a held backspace. Its deletion was already made on the press, so its case
    // below only returns.
    cancelDeleteRepeat();
    switch (kind.type) {
    case Type::shift: {
        // If the limit were 300 ms, a tap at 1000 would turn shift on, one at 1200 would lock it,
        // as 200 < 300, and one at 1300 would turn both off. Each tap sets the time, the unlocking
        // one too, so another tap at 1400 would lock again.
        const qint64 now = m_clock();
        if (m_isCapsLocked) {
            m_isCapsLocked = false;
            m_isShifted = false;
        } else if (m_lastShiftTap && now - *m_lastShiftTap < capsLockDoubleTapMs) {
            m_isCapsLocked = true;
            m_isShifted = true;
        } else {
            m_isShifted = !m_isShifted;
        }
        m_lastShiftTap = now;
        refreshKeyCaps();
        return;
    }
    case Type::backspace:
        return;
    case Type::space:
        // Space and return leave a single shift on; only a typed character uses it up.
        if (TextInputTarget *input = focusedTarget())
            input->insertTypedText(QStringLiteral(" "));
        return;
    case Type::newline:
        if (TextInputTarget *input = focusedTarget())
            input->insertNewline();
        return;
    case Type::nextLanguage:
        Q_EMIT nextLanguageRequested();
        return;
    case Type::dismiss:
        Q_EMIT dismissRequested();
        return;
    case Type::character: {
        TextInputTarget *input = focusedTarget();
        if (!input)
            return;
        // Reads the same layout and shift state as the labels, so a key types what its cap shows.
        // A key without text ends here and leaves shift as it is.
        const std::optional<QString> text = effectiveLayout().text(kind.character, effectiveShift());
        if (!text || text->isEmpty())
            return;
        input->insertTypedText(*text);
        // Shift from the screen lasts for one character, while caps lock stays: after one tap on
        // shift, the first letter is shifted and the second is plain.
        if (m_isShifted && !m_isCapsLocked) {
            m_isShifted = false;
            refreshKeyCaps();
        }
        return;
    }
    }
}

void ScriptKeyboardView::applyLayout(const input::KeyboardLayout &layout, QWidget *textView)
{
    // Taken before the pointer is replaced. Layouts are told apart by name: one with the same name
    // is swapped in without new labels, and shift, caps lock and a running repeat carry on.
    const QString previousName = m_keyboardLayout->name();
    m_keyboardLayout = &layout;
    if (layout.name() != previousName) {
        cancelDeleteRepeat();
        m_isShifted = false;
        m_isCapsLocked = false;
        refreshKeyCaps();
    }
    // Set even when the name is unchanged, so another text view in the same language becomes the
    // target.
    m_textView = textView;
}

void ScriptKeyboardView::setPhysicalModifiers(bool shiftDown, bool optionDown)
{
    // The event filter calls this for key events and mouse presses throughout the application, so
    // the caps are relabeled only on a real change.
    if (shiftDown == m_physicalShiftDown && optionDown == m_physicalOptionDown)
        return;
    m_physicalShiftDown = shiftDown;
    m_physicalOptionDown = optionDown;
    refreshKeyCaps();
}

void ScriptKeyboardView::setClock(std::function<qint64()> nowMs)
{
    // Must hold a callable function, since a tap on shift calls it without a check.
    m_clock = std::move(nowMs);
}

void ScriptKeyboardView::setRepeatTimer(std::unique_ptr<RepeatTimer> timer)
{
    // The old timer is stopped before it goes. The new one must not be null, because starting,
    // stopping and asking about the repeat use it unchecked.
    if (m_deleteRepeat)
        m_deleteRepeat->stop();
    m_deleteRepeat = std::move(timer);
}

void ScriptKeyboardView::setForcedAppearance(std::optional<bool> dark)
{
    // Kept as well as passed on, so that buildRows can give it to new caps.
    m_forcedDark = dark;
    for (const auto &row : m_rows) {
        for (const Key &key : row)
            key.control->setForcedAppearance(dark);
    }
}

ScriptKeyboardView::KeyArea ScriptKeyboardView::keyArea(qreal width, qreal height)
{
    // For 820 by 240, if the maximum width does not cut in: w = 804, h = 224, x0 = 8, a unit of
    // about 57.4 and rows 44.8 high.
    KeyArea geometry;
    const qreal w = std::min(width - 16, maximumKeyAreaWidth);
    const qreal h = std::max(height - 16, 1.0);
    const qreal x0 = std::round((width - w) / 2); // halves away from zero
    geometry.area = QRectF(x0, 8, w, h);
    geometry.unit = w / 14;
    geometry.rowHeight = h / 5;
    const qreal gap = std::round(geometry.unit * 0.1);
    // The gap between keys is about a tenth of a unit, held between 5 and 8, and each key gives up
    // half of it on every side. A unit of 57.4 gives a gap of 6 and an inset of 3.
    geometry.inset = gap < 8 ? std::max(gap, 5.0) / 2 : 4;
    return geometry;
}

int ScriptKeyboardView::naturalHeight(qreal width)
{
    // A width of zero or less counts as 820.
    const qreal w = width > 0 ? std::min(width, maximumKeyAreaWidth) : 820;
    const qreal d = w / 14 * 0.78;
    // A row is 0.78 of a unit high, at most 54, and 16 is added for the margins: 820 gives 45.69 *
    // 5 + 16, rounded to 244, and the limit gives 286. Below 42 the fixed 226 holds, which is 42 *
    // 5 + 16, so the height does not jump where the two cases meet.
    if (d >= 42)
        return int(std::lround(std::min(d, 54.0) * 5 + 16));
    return 226;
}

void ScriptKeyboardView::layoutKeys()
{
    if (m_rows.empty() || width() <= 0 || height() <= 0)
        return;
    const KeyArea geometry = keyArea(width(), height());
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const auto &row = m_rows[i];
        qreal units = 0;
        for (const Key &key : row)
            units += key.units;
        // Centers a row of fewer than 14 units: the one with 13 starts half a unit further in.
        qreal x = geometry.area.left() + (14 - units) * geometry.unit / 2;
        const qreal y = 8 + qreal(i) * geometry.rowHeight;
        for (const Key &key : row) {
            const QRectF slot(x, y, key.units * geometry.unit, geometry.rowHeight);
            const QRectF frame =
                slot.adjusted(geometry.inset, geometry.inset, -geometry.inset, -geometry.inset);
            // Widgets sit on whole points; the frame's edges are rounded alike for every key,
            // so the gaps between keys stay even.
            const QPoint topLeft(int(std::lround(frame.left())), int(std::lround(frame.top())));
            // The size is taken from the rounded edges, not from a rounded width: edges at 11.4
            // and 62.8 become 11 and 63, so 52 wide, where the width of 51.4 alone would round to
            // 51.
            const QPoint bottomRight(int(std::lround(frame.right())), int(std::lround(frame.bottom())));
            key.control->setGeometry(
                QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y())));
            x += key.units * geometry.unit;
        }
    }
}

void ScriptKeyboardView::resizeEvent(QResizeEvent *event)
{
    layoutKeys();
    QWidget::resizeEvent(event);
}

void ScriptKeyboardView::showEvent(QShowEvent *event)
{
    installModifierMonitor();
    m_prepareTimer->start();
    QWidget::showEvent(event);
}

void ScriptKeyboardView::hideEvent(QHideEvent *event)
{
    removeModifierMonitor();
    // A cap hidden in the middle of a press may get no release, and the repeat would go on
    // deleting.
    cancelDeleteRepeat();
    QWidget::hideEvent(event);
}

void ScriptKeyboardView::installModifierMonitor()
{
    // The view can be shown again without having been hidden in between, so the flag keeps a
    // single filter in place.
    if (m_monitorInstalled)
        return;
    m_monitorInstalled = true;
    qApp->installEventFilter(this);
    // The filter sees only changes from now on, so keys already held are asked for here.
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    setPhysicalModifiers(modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::AltModifier));
}

void ScriptKeyboardView::removeModifierMonitor()
{
    if (!m_monitorInstalled)
        return;
    m_monitorInstalled = false;
    // The application object may already be gone when the view is destroyed late.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool ScriptKeyboardView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Only keys from the keyboard itself tell what is held; the Backspace and Return
        // that keys on screen send carry no modifiers.
        if (!event->spontaneous())
            break;
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool pressed = event->type() == QEvent::KeyPress;
        bool shift = key->modifiers().testFlag(Qt::ShiftModifier);
        bool option = key->modifiers().testFlag(Qt::AltModifier);
        // The event of a modifier key itself may carry the state before it changed.
        if (key->key() == Qt::Key_Shift)
            shift = pressed;
        else if (key->key() == Qt::Key_Alt)
            option = pressed;
        setPhysicalModifiers(shift, option);
        break;
    }
    case QEvent::MouseButtonPress: {
        // A release missed while another window had the keyboard is put right by the
        // next click, before the clicked key reads the state.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        setPhysicalModifiers(mouse->modifiers().testFlag(Qt::ShiftModifier),
                             mouse->modifiers().testFlag(Qt::AltModifier));
        break;
    }
    case QEvent::ApplicationStateChange: {
        // Modifiers may have changed while another application was active and its key events did
        // not come here.
        const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
        setPhysicalModifiers(modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::AltModifier));
        break;
    }
    default:
        break;
    }
    // The filter only watches: no case above returns early, so every event travels on to its
    // receiver.
    return QWidget::eventFilter(watched, event);
}

} // namespace quillo::keyboard
