#include "presentation/widgets/safe_text_document.h"

#include <QTextDocumentFragment>

namespace pylo::hub {

QVariant SafeTextDocument::loadResource(int type, const QUrl &name) {
    Q_UNUSED(type);
    Q_UNUSED(name);
    return {};
}

QString SafeTextDocument::plainTextOfHtml(const QString &html) {
    // The fragment reads its markup with this document as the source of its resources.
    const SafeTextDocument provider;
    return QTextDocumentFragment::fromHtml(html, &provider).toPlainText();
}

QString SafeTextDocument::plainTextOfMarkdown(const QString &markdown) {
    SafeTextDocument document;
    document.setMarkdown(markdown);
    return document.toPlainText();
}

} // namespace pylo::hub
