// A 200 KB article body cleaned (inline icons, private use glyphs), prepared for the rich-text
// engine (pictures through the picture cache, icons tinted) and laid out at the page's width, as
// the article page does. Target: under 50 ms for all of it together.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QGuiApplication>
#include <QTextDocument>

#include "presentation/news/utils/article_html.h"

using namespace pylo::hub;

namespace {

const QString kHost = QStringLiteral("https://assets.pylo.example");

// Paragraphs of Cyrillic text with bold and links, an inline icon marker and an icon-font glyph
// in every paragraph, a list and a heading now and then: about 200 KB of UTF-8.
const QString &article() {
    static const QString text = [] {
        QString html;
        int i = 0;
        while (html.toUtf8().size() < 200 * 1024) {
            if (i % 10 == 0)
                html += QStringLiteral("<h2>Раздел %1</h2>").arg(i / 10 + 1);
            html += QStringLiteral("<p>Студенты <b>института</b> приняли участие в олимпиаде "
                                   "<span class=\"ic\" data-n=\"trophy\">🏆</span> и заняли призовые места. "
                                   "Подробности на <a href=\"https://pylo.example/news/%1\">сайте</a>.")
                        .arg(i) +
                    QChar(0xE0A1) +
                    QStringLiteral(" Расписание консультаций опубликовано в разделе «Учёба», а вопросы можно "
                                   "задать куратору группы до конца недели.</p>");
            if (i % 7 == 0)
                html += QStringLiteral("<ul><li>Первый пункт</li><li>Второй пункт</li><li>Третий пункт</li></ul>");
            ++i;
        }
        return html;
    }();
    return text;
}

void BM_CleanAndLayOutArticle(benchmark::State &state) {
    const QString &html = article();
    QFont font;
    font.setPixelSize(18);
    for (auto _ : state) {
        QTextDocument document;
        document.setDefaultFont(font);
        article_html::RenderOptions o;
        o.assetHost = kHost;
        o.tint = QColor(20, 20, 24);
        o.iconHeight = 22;
        o.maxImageWidth = 560;
        document.setHtml(article_html::renderableHtml(article_html::cleanArticle(html, kHost), o));
        document.setTextWidth(560);
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    }
    state.counters["bytes"] = static_cast<double>(html.toUtf8().size());
}
BENCHMARK(BM_CleanAndLayOutArticle)->Unit(benchmark::kMillisecond);

void BM_CleanArticleOnly(benchmark::State &state) {
    const QString &html = article();
    for (auto _ : state)
        benchmark::DoNotOptimize(article_html::cleanArticle(html, kHost));
}
BENCHMARK(BM_CleanArticleOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
