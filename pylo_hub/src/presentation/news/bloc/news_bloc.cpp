#include "presentation/news/bloc/news_bloc.h"

namespace pylo::hub {

// The shell's version of the news holder: the real constructor, state and the event the frame
// sends; the news screens give it its work.
NewsBloc::NewsBloc(std::shared_ptr<GetNewsListUseCase> getList, std::shared_ptr<GetNewsDetailUseCase> getDetail)
    : Bloc(NewsInitial{}), _getList(std::move(getList)), _getDetail(std::move(getDetail)) {
    on<LoadNewsList>(&NewsBloc::_onLoadNewsList);
}

QCoro::Task<> NewsBloc::_onLoadNewsList(LoadNewsList, core::Emitter<NewsState>) { co_return; }

} // namespace pylo::hub
