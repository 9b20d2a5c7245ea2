// The teacher list answer ({"teachers": [...]}, 2,000 cards) read into entities, against the bare
// JSON parse of the same bytes. Parsing plus reading plus mapping should stay within 3x the parse.
#include <benchmark/benchmark.h>

#include <string>

#include <QList>
#include <QString>

#include "data/models/server_addresses.h"
#include "data/models/teacher_info_model.h"
#include "domain/entities/teacher_info.h"
#include "utils/json_read.h"

using pylo::core::Json;
using namespace pylo::hub;

namespace {

// A realistic answer: Cyrillic names, about a third of the photos still on a developer's local
// server, some cards without optional fields.
const std::string &teacherListAnswer() {
    // The lambda runs once, on the first call, and later calls return the same string. Both
    // benchmarks fetch it before their loops, so building the cards stays out of the timed part
    // and both sides read identical bytes.
    static const std::string text = [] {
        static const char *const surnames[] = {"Иванов",   "Петрова",  "Сидоренко", "Кузнецов", "Смирнова",
                                               "Васильев", "Новикова", "Фёдоров",   "Морозов",  "Волкова"};
        static const char *const departments[] = {"Кафедра информационных систем", "Кафедра высшей математики",
                                                  "Кафедра физики", "Кафедра иностранных языков"};
        Json teachers = Json::array();
        for (int i = 0; i < 2000; ++i) {
            const std::string surname = surnames[i % 10];
            Json card = Json::object();
            // substr counts bytes, and a Cyrillic letter takes two in UTF-8, so (0, 2) yields just
            // "А": card 0 is named "Иванов А.П.". An odd length would split a letter, and dump()
            // throws on invalid UTF-8.
            card["name"] = surname + " " + std::string("АБВГДЕЖЗИК").substr(0, 2) + ".П.";
            if (i % 7 != 0)
                card["full_name"] = surname + " Пётр Петрович " + std::to_string(i);
            card["department"] = departments[i % 4];
            card["email"] = "teacher" + std::to_string(i) + "@pylo.example";
            // Every third card carries an explicit null here, while the missing full_name above
            // leaves its key out altogether, so the reader meets both forms of an absent value.
            card["phone"] = i % 3 == 0 ? Json(nullptr) : Json("+7 900 000-" + std::to_string(1000 + i));
            card["description"] = i % 5 == 0 ? "Доцент, кандидат технических наук. Ведёт курсы по базам данных." : "";
            card["photo_url"] = i % 3 == 0 ? "http://localhost:8000/media/teachers/" + std::to_string(i) + ".jpg"
                                           : "https://cdn.pylo.example/media/teachers/" + std::to_string(i) + ".jpg";
            card["lessons_count"] = 10 + i % 90;
            card["groups_count"] = 1 + i % 12;
            teachers.push_back(std::move(card));
        }
        Json answer = Json::object();
        answer["teachers"] = std::move(teachers);
        return answer.dump();
    }();
    return text;
}

const ServerAddresses kAddresses{QStringLiteral("https://api.pylo.example"), QStringLiteral("https://site.pylo.example"),
                                 QStringLiteral("https://pylo.example")};

void BM_BareParse(benchmark::State &state) {
    const std::string &text = teacherListAnswer();
    for (auto _ : state) {
        Json parsed = Json::parse(text);
        benchmark::DoNotOptimize(parsed);
    }
    // Both benchmarks report the same text size per iteration, so their bytes per second can be
    // compared directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ParseReadAndMap(benchmark::State &state) {
    const std::string &text = teacherListAnswer();
    for (auto _ : state) {
        const Json parsed = Json::parse(text);
        QList<TeacherInfo> cards;
        // A null pointer skips the loop and leaves the list of cards empty.
        if (const Json *list = pylo::core::json::arrayOrNull(parsed, "teachers")) {
            // Reserving for the whole array, 2,000 here, keeps repeated growth of the list out of
            // the measured time.
            cards.reserve(static_cast<qsizetype>(list->size()));
            for (const Json &element : *list)
                cards.append(TeacherInfoModelMapper::toDomain(TeacherInfoModel::fromJson(element), kAddresses));
        }
        // The finished list has to count as used, or the optimiser could drop work whose result
        // nobody reads.
        benchmark::DoNotOptimize(cards);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

} // namespace

BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseReadAndMap)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
