#pragma once

#include <memory>
#include <typeinfo>

#include "error/exceptions.h"
#include "utils/type_names.h"

namespace pylo::core {

// The strong reference a member coroutine holds from before its first suspension to its end,
// so that whoever drops the object meanwhile, `this` stays valid until the coroutine returns:
//
//   QCoro::Task<> SomeCubit::load() {
//       const auto alive = core::keepAlive(this);
//       const auto answer = co_await m_repository->fetch();
//       if (isClosed()) co_return;   // closed is the end of the screen; alive is never in doubt
//       ...
//
// Only an object owned through std::shared_ptr can be kept alive. Any other owner is a
// programming error, reported here with a StateError instead of a null reference that lets
// the coroutine run on into a dangling `this`.
template <typename T> std::shared_ptr<T> keepAlive(T *self) {
    auto strong = self->weak_from_this().lock();
    if (!strong)
        throw StateError("a coroutine of " + readableTypeName(typeid(T)).toStdString() +
                         " needs its object owned through std::shared_ptr");
    // The owner may be a base that enable_shared_from_this was declared on.
    return std::static_pointer_cast<T>(std::move(strong));
}

} // namespace pylo::core
