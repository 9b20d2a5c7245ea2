#include "presentation/news/view/article_rich_text.h"

#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include "presentation/widgets/safe_text_document.h"

namespace pylo::hub::article_rich_text {

namespace {

// The body's text blocks are drawn at one and a half times their line height.
constexpr qreal kRichLineHeightPercent = 150;

QString readableRunText(const QString &raw) {
    QString out;
    out.reserve(raw.size());
    for (const QChar c : raw) {
        // An inline icon is a picture in the document; a line break inside a link reads as a space.
        if (c == QChar::ObjectReplacementCharacter)
            continue;
        out += (c == QChar::LineSeparator || c == QChar::ParagraphSeparator) ? QChar(u' ') : c;
    }
    return out.simplified();
}

} // namespace

std::vector<LinkRun> fill(QTextDocument &target, const QString &markup, const QColor &linkColor) {
    const SafeTextDocument provider;
    const QTextDocumentFragment fragment = QTextDocumentFragment::fromHtml(markup, &provider);
    target.clear();
    QTextCursor cursor(&target);
    cursor.beginEditBlock();
    cursor.insertFragment(fragment);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat lines;
    lines.setLineHeight(kRichLineHeightPercent, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(lines);

    const QString all = target.toRawText();
    // The pass closes a link at a line break and opens it again after: only breaks between two
    // pieces of one address keep them one link.
    const auto onlyBreaks = [&all](int from, int to) {
        for (int i = from; i < to; ++i) {
            if (i >= all.size() || all.at(i) != QChar::LineSeparator)
                return false;
        }
        return true;
    };
    std::vector<LinkRun> runs;
    for (QTextBlock block = target.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment piece = it.fragment();
            if (!piece.isValid())
                continue;
            const QTextCharFormat format = piece.charFormat();
            if (!format.isAnchor() || format.anchorHref().isEmpty())
                continue;
            const QString href = format.anchorHref();
            // Pieces of one link in different styles (a bold word inside it) are one link.
            if (!runs.empty() && runs.back().href == href &&
                onlyBreaks(runs.back().start + runs.back().length, piece.position()))
                runs.back().length = piece.position() + piece.length() - runs.back().start;
            else
                runs.push_back({piece.position(), piece.length(), href, QString()});
        }
    }
    QTextCharFormat linkLook;
    linkLook.setForeground(linkColor);
    linkLook.setFontUnderline(true);
    for (LinkRun &run : runs) {
        cursor.setPosition(run.start);
        cursor.setPosition(run.start + run.length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(linkLook);
        run.text = readableRunText(all.mid(run.start, run.length));
    }
    cursor.endEditBlock();
    // A link without readable text (an icon alone) is still a link; it is named by its address.
    for (LinkRun &run : runs) {
        if (run.text.isEmpty())
            run.text = run.href;
    }
    return runs;
}

QList<QRectF> boxesOf(QTextDocument &document, int start, int length) {
    QList<QRectF> boxes;
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    if (!layout || length <= 0)
        return boxes;
    const int end = start + length;
    const QString all = document.toRawText();
    for (QTextBlock block = document.findBlock(start); block.isValid() && block.position() < end; block = block.next()) {
        // Asked first: it lays the block out at the document's width as it is now.
        const QRectF blockBox = layout->blockBoundingRect(block);
        const QTextLayout *lines = block.layout();
        if (!lines)
            continue;
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const int lineStart = block.position() + line.textStart();
            const int lineEnd = lineStart + line.textLength();
            const int from = std::max(start, lineStart);
            int to = std::min(end, lineEnd);
            while (to > from && to <= all.size() && all.at(to - 1).isSpace())
                --to;
            if (to <= from)
                continue;
            qreal left = line.cursorToX(from - block.position());
            qreal right = line.cursorToX(to - block.position());
            if (right < left)
                std::swap(left, right);
            if (right - left <= 0)
                continue;
            boxes.append(QRectF(blockBox.x() + left, blockBox.y() + line.y(), right - left, line.height()));
        }
    }
    return boxes;
}

} // namespace pylo::hub::article_rich_text
