#pragma once

#include <QString>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

namespace pylo::hub {

// The one rich-text document of the program. Qt's own document reads every picture, background
// and style sheet its markup names through loadResource, which opens a `file:` address and
// reads it whole (`/dev/zero` to the end of memory) on the thread that parses; this one answers
// nothing for any address: only what was put into it with addResource is there.
class SafeTextDocument : public QTextDocument {
    Q_OBJECT

public:
    using QTextDocument::QTextDocument;

    // The text of `html` as a rich-text document reads it, nothing fetched on the way.
    static QString plainTextOfHtml(const QString &html);
    // The same for Markdown.
    static QString plainTextOfMarkdown(const QString &markdown);

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};

} // namespace pylo::hub
