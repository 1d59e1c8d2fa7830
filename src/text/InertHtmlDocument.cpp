#include "text/InertHtmlDocument.h"

#include <QUrl>
#include <QVariant>

namespace quillo::text {

InertHtmlDocument::InertHtmlDocument(QObject *parent) : QTextDocument(parent)
{
    // The document asks its resource provider too when loadResource gives nothing: that
    // answer is nothing as well, whatever provider the application sets by default.
    setResourceProvider([](const QUrl &) { return QVariant(); });
}

QVariant InertHtmlDocument::loadResource(int, const QUrl &)
{
    return {};
}

} // namespace quillo::text
