#pragma once

#include <QTextDocument>

namespace quillo::text {

// A text document for reading HTML from elsewhere (the clipboard, a drop): it loads no
// resource at all. Pictures, style sheets and background images that the HTML names, by
// file: URLs or otherwise, stay unloaded, so that HTML can never make Quillo read a local
// file, wait on a pipe or device, or fill memory with one.
class InertHtmlDocument : public QTextDocument
{
    Q_OBJECT

public:
    explicit InertHtmlDocument(QObject *parent = nullptr);

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};

} // namespace quillo::text
