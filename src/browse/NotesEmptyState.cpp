/*
 * Builds one column of widgets for both empty states and switches between them by showing either
 * the logo or the search symbol and replacing the two texts. The logo's shadow is not part of the
 * logo widget: this widget paints it behind the logo, from an image made on first need and kept
 * until the pixel ratio changes.
 */
#include "browse/NotesEmptyState.h"

#include "browse/AppLogoView.h"
#include "browse/SearchSymbolView.h"
#include "model/Palette.h"
#include "ui/Accessibility.h"
#include "ui/Shapes.h"
#include "ui/SoftShadow.h"
#include "ui/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillo::browse {

namespace {

// The logo's shadow: royal blue at 35 %, blurred with a radius of 12 (a Gaussian of half
// that spread), 6 points down; the view leaves room for it around the logo.
constexpr qreal kLogoShadowOpacity = 0.35;
constexpr qreal kLogoShadowSigma = 6;
constexpr qreal kLogoShadowOffsetY = 6;
constexpr int kStackSpacing = 14;

const QString kNoNotesDescription = QStringLiteral("Tap Create to write a note in English, Sgaw or Myanmar.");

} // namespace

NotesEmptyState::NotesEmptyState(QWidget *parent) : QWidget(parent)
{
    auto *stack = new QVBoxLayout(this);
    // Wider than the 18 points the shadow image reaches above and beside the logo, so this
    // widget's edge doesn't cut it off.
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(kStackSpacing);
    m_logo = new AppLogoView(this);
    stack->addWidget(m_logo, 0, Qt::AlignHCenter);
    m_searchSymbol = new SearchSymbolView(this);
    stack->addWidget(m_searchSymbol, 0, Qt::AlignHCenter);
    m_title = new QLabel(this);
    m_title->setFont(ui::Theme::font(ui::TextStyle::title2, QFont::Bold));
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setWordWrap(true);
    // The title quotes what the user typed, so markup in it must appear as typed and not be
    // interpreted.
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
    // Sets texts and visibility on the children, so it comes after all of them exist.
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
    // Three sigmas, 18 points, beyond which a Gaussian has all but faded out.
    const qreal reach = 3 * kLogoShadowSigma;
    if (m_logoShadow.isNull() || m_logoShadow.devicePixelRatio() != dpr) {
        QColor color = model::Palette::royalBlue();
        color.setAlphaF(float(kLogoShadowOpacity));
        // The square sits at (18, 24) in an image 36 wider and 42 taller than the logo. Drawn 18
        // up and left of the logo, the image puts the shadow 6 points below it, with 18 points of
        // blur room on each side of the shifted square and 24 above.
        const QRectF square(reach, reach + kLogoShadowOffsetY, AppLogoView::side, AppLogoView::side);
        m_logoShadow = ui::softShadow(
            ui::continuousRoundedRect(square, AppLogoView::cornerRadius),
            QSizeF(AppLogoView::side + 2 * reach, AppLogoView::side + 2 * reach + kLogoShadowOffsetY), color,
            kLogoShadowSigma, dpr);
    }
    QPainter painter(this);
    // A parent paints before its children, so the logo covers the middle of its shadow.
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
