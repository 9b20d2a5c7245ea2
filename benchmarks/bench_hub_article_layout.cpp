// A 200 KB article body cleaned (inline icons, private use glyphs) and made into blocks by the
// allow-list pass, as the article views have it done on a pool thread, once per article; and a
// rich-text document of the same body laid out through the safe document, as a screen reader's
// text of a rich Text is read. Target: under 50 ms for either.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QGuiApplication>
#include <QUrl>

#include "presentation/news/utils/article_html.h"
#include "presentation/news/view/news_article_model.h"
#include "presentation/widgets/safe_text_document.h"

using namespace pylo::hub;

namespace {

const QString kHost = QStringLiteral("https://assets.pylo.example");

// Paragraphs of Cyrillic text with bold and links, an inline icon marker and an icon-font glyph
// in every paragraph, a list and a heading now and then: about 200 KB of UTF-8.
const QString &article() {
    static const QString text = [] {
        QString html;
        int i = 0;
        while (html.toUtf8().size() < qsizetype(200) * 1024) {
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

void BM_PrepareArticle(benchmark::State &state) {
    const QString &html = article();
    const QUrl baseUrl(kHost + QStringLiteral("/api/"));
    for (auto _ : state)
        benchmark::DoNotOptimize(NewsArticleModel::prepare(html, kHost, baseUrl));
    state.counters["bytes"] = static_cast<double>(html.toUtf8().size());
}
BENCHMARK(BM_PrepareArticle)->Unit(benchmark::kMillisecond);

void BM_LayOutInSafeDocument(benchmark::State &state) {
    const QString &html = article();
    QFont font;
    font.setPixelSize(18);
    for (auto _ : state) {
        SafeTextDocument document;
        document.setDefaultFont(font);
        document.setHtml(article_html::cleanArticle(html, kHost));
        document.setTextWidth(560);
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    }
}
BENCHMARK(BM_LayOutInSafeDocument)->Unit(benchmark::kMillisecond);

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
