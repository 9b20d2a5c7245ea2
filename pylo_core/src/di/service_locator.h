#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <QString>

#include <qcoro/qcorotask.h>

#include "error/exceptions.h"
#include "utils/type_names.h"

namespace pylo::core {

// The one registry of shared objects, keyed by type. Everything runs on the UI thread.
//
//   locator.registerSingleton<NetworkInfo>(std::make_shared<ConnectivityNetworkInfo>(...));
//   locator.registerLazySingleton<AppClock>([&] { return std::make_shared<AppClock>(locator.get<PreferencesStore>()); });
//   locator.registerFactory<NewsBloc>([&] { return std::make_shared<NewsBloc>(locator.get<GetNewsListUseCase>()); });
//   co_await locator.registerSingletonAsync<PreferencesStore>(&openPreferences);
//   auto clock = locator.get<AppClock>();
//
// A type is registered once. A lookup of a type that is not registered, or whose recipe looks
// itself up, throws StateError: both are bugs of the registration, not failures to handle.
class ServiceLocator {
public:
    template <typename T> using Recipe = std::function<std::shared_ptr<T>()>;
    template <typename T> using AsyncRecipe = std::function<QCoro::Task<std::shared_ptr<T>>()>;

    ServiceLocator() = default;
    ~ServiceLocator() { reset(); }
    ServiceLocator(const ServiceLocator &) = delete;
    ServiceLocator &operator=(const ServiceLocator &) = delete;

    // Eager singleton: the instance exists already; every lookup answers it.
    template <typename T> void registerSingleton(std::shared_ptr<T> instance) {
        if (!instance)
            throw StateError("A null instance cannot be registered as " + name<T>());
        Entry &e = add<T>(Kind::Singleton);
        e.instance = std::move(instance);
    }

    // Lazy singleton: built by the recipe at the first lookup; later lookups answer that one.
    template <typename T> void registerLazySingleton(Recipe<T> recipe) {
        Entry &e = add<T>(Kind::LazySingleton);
        e.recipe = erase(std::move(recipe));
    }

    // Factory: every lookup builds a new instance, which belongs to the caller.
    template <typename T> void registerFactory(Recipe<T> recipe) {
        Entry &e = add<T>(Kind::Factory);
        e.recipe = erase(std::move(recipe));
    }

    // Awaited singleton: the recipe runs once, now, and the registration completes when it has
    // built the instance. A recipe that throws leaves the type unregistered and the error reaches
    // the caller. Until the recipe finishes, a lookup of the type fails as not ready. The locator
    // must outlive the registration it awaits.
    template <typename T> QCoro::Task<void> registerSingletonAsync(AsyncRecipe<T> recipe) {
        const std::type_index key(typeid(T));
        const quint64 generation = m_generation;
        add<T>(Kind::Pending);
        std::shared_ptr<T> instance;
        std::exception_ptr failure;
        try {
            auto task = recipe();
            instance = co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        if (generation != m_generation)
            throw StateError("The service locator was reset while " + name<T>() + " was being built");
        if (!failure && !instance)
            failure = std::make_exception_ptr(StateError("The recipe of " + name<T>() + " built nothing"));
        if (failure) {
            drop(key);
            std::rethrow_exception(failure);
        }
        Entry &e = m_entries.at(key);
        e.kind = Kind::Singleton;
        e.instance = std::move(instance);
    }

    template <typename T> std::shared_ptr<T> get() { return std::static_pointer_cast<T>(lookup(typeid(T))); }

    template <typename T> bool isRegistered() const { return m_entries.count(std::type_index(typeid(T))) != 0; }

    // Whether a singleton of the type has been built (a lazy one only after its first lookup).
    template <typename T> bool isBuilt() const {
        auto it = m_entries.find(std::type_index(typeid(T)));
        return it != m_entries.end() && it->second.instance != nullptr;
    }

    // Forgets every registration; the singletons are released newest first, so an object goes
    // before the ones it was built from. For tests: the application fills the locator once.
    void reset();

private:
    enum class Kind { Singleton, LazySingleton, Factory, Pending };
    struct Entry {
        Kind kind;
        QString typeName;
        std::function<std::shared_ptr<void>()> recipe;
        std::shared_ptr<void> instance;
        bool building = false;
    };

    template <typename T> static std::string name() { return qualifiedTypeName(typeid(T)).toStdString(); }

    template <typename T> static std::function<std::shared_ptr<void>()> erase(Recipe<T> recipe) {
        if (!recipe)
            throw StateError("An empty recipe cannot be registered for " + name<T>());
        return [recipe = std::move(recipe)]() -> std::shared_ptr<void> { return recipe(); };
    }

    template <typename T> Entry &add(Kind kind) {
        const std::type_index key(typeid(T));
        if (m_entries.count(key))
            throw StateError(name<T>() + " is already registered in the service locator");
        Entry &e = m_entries[key];
        e.kind = kind;
        e.typeName = qualifiedTypeName(typeid(T));
        m_order.push_back(key);
        return e;
    }

    std::shared_ptr<void> lookup(const std::type_info &type);
    void drop(const std::type_index &key);

    std::unordered_map<std::type_index, Entry> m_entries;
    std::vector<std::type_index> m_order;
    quint64 m_generation = 0;
};

// The service locator of the process. Its singletons include windows, tray icons and timers:
// main() resets it before the QApplication goes, not at static destruction.
ServiceLocator &getIt();

} // namespace pylo::core
