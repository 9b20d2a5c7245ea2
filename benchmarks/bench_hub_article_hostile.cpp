// Bodies that took a pattern of "<tag…>.*?</tag>" a rescan to the end for every unclosed tag
// (4 MiB: about half an hour), through the article's cleaning and allow-list pass and through the
// change log's cleaner (whose Markdown link rule did the same on a run of "["): each is read a
// few times, in about the time of an ordinary body of its size. A 200 KB ordinary article beside
// them for the scale. Targets: the 4 MiB bodies under 1 s each, the 200 KB one under 50 ms.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QUrl>

#include "core/utils/html_utils.h"
#include "presentation/news/view/news_article_model.h"

#include "bench_event_loop.h"

using namespace pylo::hub;

namespace {

const QString kHost = QStringLiteral("https://assets.pylo.example");
constexpr qsizetype kFourMiB = qsizetype(4) * 1024 * 1024;

QString repeatedTo(const QString &piece, qsizetype utf8Bytes) {
    const qsizetype count = utf8Bytes / std::max<qsizetype>(1, piece.toUtf8().size()) + 1;
    return piece.repeated(count);
}

const QString &hostileMarkup() {
    static const QString text =
        QStringLiteral("<p>Читаемый текст.</p>") +
        repeatedTo(QStringLiteral("<span data-n=\"star\">x<style>@import url(file:///dev/zero);<b><div><li>"), kFourMiB);
    return text;
}

const QString &hostileChangeLog() {
    static const QString text =
        QStringLiteral("Что нового ") + QString(kFourMiB / 2, u'[') + repeatedTo(QStringLiteral("<p title=x"), kFourMiB / 2);
    return text;
}

const QString &ordinaryArticle() {
    static const QString text = repeatedTo(
        QStringLiteral(
            "<h2>Раздел</h2><p>Студенты <b>института</b> приняли участие в олимпиаде "
            "<span class=\"ic\" data-n=\"trophy\">🏆</span> и заняли призовые места. Подробности на "
            "<a href=\"https://pylo.example/news/1\">сайте</a>.</p><ul><li>Первый пункт</li><li>Второй</li></ul>"),
        qsizetype(200) * 1024);
    return text;
}

void throughThePass(benchmark::State &state, const QString &html) {
    const QUrl baseUrl(kHost + QStringLiteral("/api/"));
    for (auto _ : state)
        benchmark::DoNotOptimize(NewsArticleModel::prepare(html, kHost, baseUrl));
    state.counters["bytes"] = static_cast<double>(html.toUtf8().size());
}

void throughTheChangeLogCleaner(benchmark::State &state, const QString &text) {
    for (auto _ : state)
        benchmark::DoNotOptimize(HtmlUtils::clean(text));
    state.counters["bytes"] = static_cast<double>(text.toUtf8().size());
}

void BM_PassHostileMarkup4MiB(benchmark::State &state) { throughThePass(state, hostileMarkup()); }
BENCHMARK(BM_PassHostileMarkup4MiB)->Unit(benchmark::kMillisecond);

void BM_PassOrdinary200KB(benchmark::State &state) { throughThePass(state, ordinaryArticle()); }
BENCHMARK(BM_PassOrdinary200KB)->Unit(benchmark::kMillisecond);

void BM_ChangeLogHostileMarkup4MiB(benchmark::State &state) { throughTheChangeLogCleaner(state, hostileMarkup()); }
BENCHMARK(BM_ChangeLogHostileMarkup4MiB)->Unit(benchmark::kMillisecond);

void BM_ChangeLogBracketsAndTags4MiB(benchmark::State &state) { throughTheChangeLogCleaner(state, hostileChangeLog()); }
BENCHMARK(BM_ChangeLogBracketsAndTags4MiB)->Unit(benchmark::kMillisecond);

void BM_ChangeLogOrdinary200KB(benchmark::State &state) { throughTheChangeLogCleaner(state, ordinaryArticle()); }
BENCHMARK(BM_ChangeLogOrdinary200KB)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return pylo::bench::runEventLoopBenchmarks(argc, argv); }
