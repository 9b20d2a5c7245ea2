#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "auth_test_support.h"
#include "domain/repositories/news_repository.h"
#include "test_await.h"
#include "utils/stream.h"

// A news repository whose cache deliveries and sync answers the test releases one at a time, so
// every order in which they can meet is reached on purpose.
namespace news_test {

using auth_test::PendingCall;
using pylo::core::Result;
using pylo::core::Stream;
using pylo::core::StreamController;
using pylo::core::Unit;
using pylo::hub::NewsDetail;
using pylo::hub::NewsItem;

using ListResult = Result<QList<NewsItem>>;
using DetailResult = Result<NewsDetail>;

// The cache side replays its latest value to a new listener, as the database's watches do.
class ScriptedNewsRepository final : public pylo::hub::NewsRepository {
public:
    StreamController<ListResult> list{true};
    std::map<QString, std::unique_ptr<StreamController<DetailResult>>> details;
    std::vector<std::shared_ptr<PendingCall<Unit>>> listSyncs;
    std::vector<std::pair<QString, std::shared_ptr<PendingCall<Unit>>>> detailSyncs;
    // When set, article syncs answer this at once instead of waiting for the test.
    std::optional<Result<Unit>> detailAnswer;

    QCoro::Task<Result<Unit>> syncNewsList(int, int) override {
        auto call = std::make_shared<PendingCall<Unit>>();
        listSyncs.push_back(call);
        return auth_test::waitFor(call);
    }
    Stream<ListResult> watchNewsList(int, int) override { return list.stream(); }
    QCoro::Task<Result<Unit>> syncNewsDetails(QString id) override {
        auto call = std::make_shared<PendingCall<Unit>>();
        if (detailAnswer)
            call->answerWith(*detailAnswer);
        detailSyncs.emplace_back(id, call);
        return auth_test::waitFor(call);
    }
    Stream<DetailResult> watchNewsDetails(QString id) override { return detail(id).stream(); }

    StreamController<DetailResult> &detail(const QString &id) {
        auto &slot = details[id];
        if (!slot)
            slot = std::make_unique<StreamController<DetailResult>>(true);
        return *slot;
    }
    // Ends every sync the test left unanswered: a waiting caller holds this repository, so
    // letting it go alone would never end that wait.
    bool answerUnanswered() {
        const auto ended = [] {
            return Result<Unit>(pylo::core::Left(pylo::core::NetworkFailure(QStringLiteral("the test ended"))));
        };
        for (auto &call : listSyncs)
            if (!call->answered)
                call->answerWith(ended());
        for (auto &[id, call] : detailSyncs)
            if (!call->answered)
                call->answerWith(ended());
        return pylo::test::spinUntil([this] {
            for (const auto &call : listSyncs)
                if (!call->settled)
                    return false;
            for (const auto &[id, call] : detailSyncs)
                if (!call->settled)
                    return false;
            return true;
        });
    }
    QStringList detailSyncIds() const {
        QStringList out;
        for (const auto &[id, call] : detailSyncs)
            out << id;
        return out;
    }
};

} // namespace news_test
