#pragma once

#include <vector>

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

class QTextDocument;

namespace pylo::hub::article_rich_text {

// One link of a text block as its document holds it: the characters it covers, where it leads
// (a web address the allow-list pass wrote) and its readable text.
struct LinkRun {
    int start = 0;
    int length = 0;
    QString href;
    QString text;

    bool operator==(const LinkRun &) const = default;
};

// Makes `target` (a read-only text view's own document) hold the block markup the allow-list
// pass wrote (`markup`, see article_blocks::Block::rich), with the lines 1.5 times their height
// and the links in `linkColor`, underlined, and answers its links in reading order. The markup is
// read through the safe document, so nothing it names is fetched on the way; the pictures left
// in it are the inline icons' own picture-cache addresses.
std::vector<LinkRun> fill(QTextDocument &target, const QString &markup, const QColor &linkColor);

// Where the characters [start, start + length) of `document` are drawn as laid out now, one box
// per line they cover (a link that wraps has one on each of its lines), in the document's
// coordinates; the space a line ends with is left out.
QList<QRectF> boxesOf(QTextDocument &document, int start, int length);

} // namespace pylo::hub::article_rich_text
