#pragma once

#include <memory>

#include <QtQmlIntegration>

#include "domain/usecases/news_use_cases.h"
#include "presentation/news/bloc/news_event.h"
#include "presentation/news/bloc/news_state.h"
#include "state/bloc.h"

namespace pylo::hub {

// The news tab's state: the cached feed and its sync. The main-tab frame owns one for as long as
// it exists; an article page makes its own.
class NewsBloc : public PYLO_STATE_HOLDER(core::Bloc<NewsEvent, NewsState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the main-tab frame or an article page")

public:
    NewsBloc(std::shared_ptr<GetNewsListUseCase> getList, std::shared_ptr<GetNewsDetailUseCase> getDetail);

private:
    QCoro::Task<> _onLoadNewsList(LoadNewsList event, core::Emitter<NewsState> emitter);

    std::shared_ptr<GetNewsListUseCase> _getList;
    std::shared_ptr<GetNewsDetailUseCase> _getDetail;
};

} // namespace pylo::hub
