#include "browse/NotesEmptyState.h"

#include "browse/SearchField.h"
#include "ui/SoftShadow.h"

#include "model/Palette.h"
#include "ui/Accessibility.h"
#include "ui/Icons.h"
#include "ui/Shapes.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <QtMath>

namespace quillo::browse {

namespace {

constexpr int kLogoSide = 96;
constexpr qreal kLogoCornerRadius = 22;
// The logo's shadow: royal blue at 35 %, blurred with a radius of 12 (a Gaussian of half
// that spread), 6 points down; the view leaves room for it around the logo.
constexpr qreal kLogoShadowOpacity = 0.35;
constexpr qreal kLogoShadowSigma = 6;
constexpr qreal kLogoShadowOffsetY = 6;
constexpr int kStackSpacing = 14;
constexpr int kSearchSymbolSide = 40;

const QString kLogoResource = QStringLiteral(":/quillo/QuilloLogo.svg");
const QString kNoNotesDescription = QStringLiteral("Tap Create to write a note in English, Sgaw or Myanmar.");

// The application logo, 96 points square with rounded corners. It draws the logo from
// the application's resources; where they are not built in (a test program), the brand
// gradient with a pencil stands in. Its shadow is painted by the empty state behind it.
class LogoView : public QWidget
{
public:
    explicit LogoView(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(kLogoSide, kLogoSide);
        ui::hideFromAccessibility(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const qreal dpr = devicePixelRatioF();
        if (m_rendered.isNull() || m_rendered.devicePixelRatio() != dpr)
            m_rendered = render(dpr);
        QPainter painter(this);
        painter.drawImage(QPointF(0, 0), m_rendered);
    }

private:
    QImage render(qreal dpr) const
    {
        QImage image(qCeil(kLogoSide * dpr), qCeil(kLogoSide * dpr), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        const QRectF square(0, 0, kLogoSide, kLogoSide);
        const QPainterPath shape = ui::continuousRoundedRect(square, kLogoCornerRadius);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.setClipPath(shape);
        QSvgRenderer svg(kLogoResource);
        if (QFile::exists(kLogoResource) && svg.isValid()) {
            // Stretched to the square, whatever the artwork's own proportions.
            svg.render(&painter, square);
        } else {
            painter.fillPath(shape, model::Palette::tabGradient().on(square));
            ui::Icons::paint(painter, QStringLiteral("square.and.pencil"), square.adjusted(26, 26, -26, -26),
                             Qt::white, ui::Icons::Weight::semibold);
        }
        return image;
    }

    QImage m_rendered;
};

// The magnifying glass of the no-results view.
class SearchSymbol : public QWidget
{
public:
    explicit SearchSymbol(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(kSearchSymbolSide, kSearchSymbolSide);
        ui::hideFromAccessibility(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        SearchField::paintSymbol(painter, QRectF(rect()), ui::Theme::secondaryText(palette()));
    }
};

} // namespace

NotesEmptyState::NotesEmptyState(QWidget *parent) : QWidget(parent)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(kStackSpacing);
    m_logo = new LogoView(this);
    stack->addWidget(m_logo, 0, Qt::AlignHCenter);
    m_searchSymbol = new SearchSymbol(this);
    stack->addWidget(m_searchSymbol, 0, Qt::AlignHCenter);
    m_title = new QLabel(this);
    m_title->setFont(ui::Theme::font(ui::TextStyle::title2, QFont::Bold));
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setWordWrap(true);
    m_title->setTextFormat(Qt::PlainText);
    ui::markAsHeading(m_title);
    stack->addWidget(m_title);
    m_description = new QLabel(this);
    m_description->setFont(ui::Theme::font(ui::TextStyle::body));
    m_description->setAlignment(Qt::AlignHCenter);
    m_description->setWordWrap(true);
    m_description->setTextFormat(Qt::PlainText);
    m_description->setForegroundRole(QPalette::PlaceholderText);
    stack->addWidget(m_description);
    // Wide enough that the description wraps only when it must.
    m_description->setMinimumWidth(360);
    showNoNotes();
}

void NotesEmptyState::showNoNotes()
{
    m_searching = false;
    m_logo->show();
    m_searchSymbol->hide();
    m_title->setText(QStringLiteral("No Notes"));
    m_description->setText(kNoNotesDescription);
}

void NotesEmptyState::showNoResults(const QString &searchText)
{
    m_searching = true;
    m_logo->hide();
    m_searchSymbol->show();
    m_title->setText(QStringLiteral("No Results for \u201C%1\u201D").arg(searchText));
    m_description->setText(QStringLiteral("Check the spelling or try a new search."));
}

void NotesEmptyState::paintEvent(QPaintEvent *)
{
    if (!m_logo->isVisible())
        return;
    const qreal dpr = devicePixelRatioF();
    const qreal reach = 3 * kLogoShadowSigma;
    if (m_logoShadow.isNull() || m_logoShadow.devicePixelRatio() != dpr) {
        QColor color = model::Palette::royalBlue();
        color.setAlphaF(float(kLogoShadowOpacity));
        const QRectF square(reach, reach + kLogoShadowOffsetY, kLogoSide, kLogoSide);
        m_logoShadow =
            ui::softShadow(ui::continuousRoundedRect(square, kLogoCornerRadius),
                           QSizeF(kLogoSide + 2 * reach, kLogoSide + 2 * reach + kLogoShadowOffsetY), color,
                           kLogoShadowSigma, dpr);
    }
    QPainter painter(this);
    painter.drawImage(QPointF(m_logo->geometry().topLeft()) - QPointF(reach, reach), m_logoShadow);
}

QString NotesEmptyState::title() const
{
    return m_title->text();
}

QString NotesEmptyState::description() const
{
    return m_description->text();
}

} // namespace quillo::browse
