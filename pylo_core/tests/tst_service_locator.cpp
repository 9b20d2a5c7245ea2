// The service locator: registration kinds, the one awaited recipe, lookups that are bugs, reset.
#include <QtTest>

#include <qcoro/qcorotimer.h>

#include "di/service_locator.h"
#include "test_await.h"

using namespace pylo::core;
using pylo::test::await;
using namespace std::chrono_literals;

namespace sample {
// The tests register and look up through this interface while CountedService supplies the object.
// The virtual destructor lets the concrete destructor run when deletion goes through the base.
struct Service {
    virtual ~Service() = default;
    virtual int id() const = 0;
};
struct CountedService final : Service {
    // Shared by all instances, so it counts constructions wherever they happen; init() sets it
    // back to zero before a test.
    static inline int built = 0;
    // Null means destructors record nothing. A test that wants the order of destruction points
    // this at its own list and must clear it before that list goes out of scope.
    static inline QStringList *destroyed = nullptr;
    // The counter is raised before it is copied, so after init() the first object gets id 1 and
    // the second id 2.
    explicit CountedService(QString name = {}) : m_name(std::move(name)), m_id(++built) {}
    ~CountedService() override {
        if (destroyed)
            destroyed->append(m_name);
    }
    int id() const override { return m_id; }
    QString m_name;
    int m_id;
};
struct Other {
    int value = 7;
};
struct Third {};
struct Prefs {
    QString path;
};
} // namespace sample

class TstServiceLocator : public QObject {
    Q_OBJECT

    static QString messageOf(const std::function<void()> &f) {
        // Only StateError is turned into text. Another exception type passes through and fails the
        // test as unexpected, instead of being mistaken for a lookup error.
        try {
            f();
        } catch (const StateError &e) {
            return QString::fromUtf8(e.what());
        }
        // A marker rather than an empty string, so a failed comparison prints plainly that no
        // error came.
        return QStringLiteral("<nothing thrown>");
    }

private slots:
    // Qt Test runs this before each data row too. Without it the eager row would leave the count
    // at 1 and the lazy row would not start from 0.
    void init() { sample::CountedService::built = 0; }

    void kinds_data() {
        QTest::addColumn<QString>("kind");
        // This count also tells whether the instance exists early: it is 1 only for the eager row,
        // and kinds() reuses it as the expected answer of isBuilt().
        QTest::addColumn<int>("builtBeforeLookup");
        QTest::addColumn<bool>("sameInstance");
        QTest::addColumn<int>("builtAfterTwoLookups");
        QTest::newRow("eager singleton") << "eager" << 1 << true << 1;
        QTest::newRow("lazy singleton") << "lazy" << 0 << true << 1;
        // A factory builds per lookup, so two lookups give two different objects and a count of 2.
        QTest::newRow("factory") << "factory" << 0 << false << 2;
    }
    void kinds() {
        QFETCH(QString, kind);
        QFETCH(int, builtBeforeLookup);
        QFETCH(bool, sameInstance);
        QFETCH(int, builtAfterTwoLookups);
        ServiceLocator locator;
        // The eager branch calls this at once and passes the object, while the other two pass the
        // callable itself. That difference is what makes the count 1 or 0 before the first lookup.
        auto recipe = [] { return std::make_shared<sample::CountedService>(); };
        if (kind == QLatin1String("eager"))
            locator.registerSingleton<sample::Service>(recipe());
        else if (kind == QLatin1String("lazy"))
            locator.registerLazySingleton<sample::Service>(recipe);
        else
            locator.registerFactory<sample::Service>(recipe);

        QVERIFY(locator.isRegistered<sample::Service>());
        QCOMPARE(sample::CountedService::built, builtBeforeLookup);
        QCOMPARE(locator.isBuilt<sample::Service>(), builtBeforeLookup == 1);
        const auto a = locator.get<sample::Service>();
        const auto b = locator.get<sample::Service>();
        QVERIFY(a && b);
        // Compares the pointers, not the contents: equal for both singleton kinds, different for
        // the factory.
        QCOMPARE(a == b, sameInstance);
        QCOMPARE(sample::CountedService::built, builtAfterTwoLookups);
        // The registry is keyed by the registered type, not by the class behind it.
        QVERIFY(!locator.isRegistered<sample::CountedService>());
    }

    void aLookupThatIsABugNamesTheType_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("never registered") << "missing"
                                          << "No registration of sample::Other in the service locator";
        QTest::newRow("registered twice") << "twice"
                                          << "sample::Other is already registered";
        QTest::newRow("recipe looks itself up") << "cycle"
                                                << "The recipe of sample::Other looks sample::Other up itself";
        QTest::newRow("recipe builds nothing") << "null"
                                               << "The recipe of sample::Other built nothing";
        // The expected text names the missing dependency Prefs, not Other, so the error from
        // inside the recipe has to reach the caller with its own type name.
        QTest::newRow("dependency missing inside a recipe") << "dependency"
                                                            << "No registration of sample::Prefs";
    }
    void aLookupThatIsABugNamesTheType() {
        QFETCH(QString, situation);
        QFETCH(QString, fragment);
        ServiceLocator locator;
        // An unrelated registration made before the failure; the last check of this test looks it
        // up to show that the error did not disturb it.
        locator.registerSingleton<sample::Third>(std::make_shared<sample::Third>());
        // Recipes stored in the locator capture this plain pointer. It stays valid because they
        // run only inside lookups made while the local locator is alive.
        auto *gh = &locator;
        const QString message = messageOf([&] {
            // Here the second registration is the bug, even though its kind differs from the
            // first, so the error is expected before any lookup and the branch returns early.
            if (situation == QLatin1String("twice")) {
                locator.registerSingleton<sample::Other>(std::make_shared<sample::Other>());
                locator.registerFactory<sample::Other>([] { return std::make_shared<sample::Other>(); });
                return;
            }
            // The row "missing" matches none of these branches, so the lookup below meets a type
            // that was not registered.
            if (situation == QLatin1String("cycle"))
                locator.registerLazySingleton<sample::Other>([gh] { return gh->get<sample::Other>(); });
            else if (situation == QLatin1String("null"))
                locator.registerFactory<sample::Other>([] { return std::shared_ptr<sample::Other>(); });
            else if (situation == QLatin1String("dependency"))
                locator.registerLazySingleton<sample::Other>([gh] {
                    // This lookup throws, so the recipe does not reach the line that makes Other.
                    gh->get<sample::Prefs>();
                    return std::make_shared<sample::Other>();
                });
            locator.get<sample::Other>();
        });
        // Compares a fragment only, so the message may carry more text around it; the full message
        // is printed when the check fails.
        QVERIFY2(message.contains(fragment), qPrintable(message));
        // A registration bug is a programming error, which repositories never catch.
        static_assert(std::is_base_of_v<ProgrammingError, StateError>);
        // Checked at compile time: a handler for std::logic_error also receives these errors,
        // while one for std::runtime_error does not.
        static_assert(std::is_base_of_v<std::logic_error, ProgrammingError>);
        // The locator stays usable after the failed lookup.
        QVERIFY(locator.get<sample::Third>());
    }

    void aLazyRecipeThatFailsIsTriedAgain() {
        ServiceLocator locator;
        int attempts = 0;
        // The counter is raised before the throw, so the failed run counts as an attempt as well.
        locator.registerLazySingleton<sample::Other>([&attempts] {
            if (++attempts == 1)
                throw std::runtime_error("store not ready");
            return std::make_shared<sample::Other>();
        });
        // The recipe's own exception type must come out of get(), not a StateError wrapped around
        // it.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, locator.get<sample::Other>());
        // A failed run must not count as built, otherwise the next lookup would have no object to
        // return.
        QVERIFY(!locator.isBuilt<sample::Other>());
        const auto first = locator.get<sample::Other>();
        QCOMPARE(locator.get<sample::Other>(), first);
        // Attempt 1 threw, attempt 2 built the object, and the third lookup reused it, so three
        // lookups make two attempts.
        QCOMPARE(attempts, 2);
    }

    void theAwaitedSingletonIsBuiltOnceDuringItsRegistration() {
        ServiceLocator locator;
        int runs = 0;
        // The task is kept and not awaited yet, which gives the test a moment in which the recipe
        // has started but not finished.
        auto registration =
            locator.registerSingletonAsync<sample::Prefs>([&runs]() -> QCoro::Task<std::shared_ptr<sample::Prefs>> {
                ++runs;
                QTimer timer;
                // The wait makes the coroutine suspend, so control returns to the test before the
                // object exists.
                timer.start(30ms);
                co_await timer;
                auto prefs = std::make_shared<sample::Prefs>();
                prefs->path = QStringLiteral("prefs.json");
                co_return prefs;
            });
        // While the recipe waits the type is known but cannot be handed out.
        QVERIFY(locator.isRegistered<sample::Prefs>());
        // A lookup in this state has its own message, distinct from the one for a type that is not
        // registered.
        QVERIFY(messageOf([&] { locator.get<sample::Prefs>(); }).contains("sample::Prefs is not ready yet"));
        // Runs the event loop until the recipe's timer has fired and the registration is complete;
        // lookups work from here on.
        await(std::move(registration));
        const auto a = locator.get<sample::Prefs>();
        QCOMPARE(a->path, QStringLiteral("prefs.json"));
        QCOMPARE(locator.get<sample::Prefs>(), a);
        // Neither the early lookup nor the two later ones started the recipe again.
        QCOMPARE(runs, 1);
    }

    void aFailingAwaitedRecipeLeavesNothingRegistered() {
        ServiceLocator locator;
        auto registration =
            locator.registerSingletonAsync<sample::Prefs>([]() -> QCoro::Task<std::shared_ptr<sample::Prefs>> {
                QTimer timer;
                timer.start(10ms);
                // Suspending first makes the failure arrive later, through the task, instead of
                // during the call that registers.
                co_await timer;
                throw std::runtime_error("preferences unavailable");
            });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(std::move(registration)));
        // The type was known while the recipe waited, so the failure has to remove that entry
        // again.
        QVERIFY(!locator.isRegistered<sample::Prefs>());
        // The type can be registered again, for instance by a retry.
        locator.registerSingleton<sample::Prefs>(std::make_shared<sample::Prefs>());
        QVERIFY(locator.get<sample::Prefs>());
    }

    void resetReleasesTheNewestFirst() {
        QStringList destroyed;
        // The list is declared outside the inner block so that it outlives the locator, whose
        // destruction may still release services that append to it.
        sample::CountedService::destroyed = &destroyed;
        {
            ServiceLocator locator;
            // Service and CountedService are separate keys, so two objects of the same class can
            // be registered side by side.
            locator.registerSingleton<sample::Service>(std::make_shared<sample::CountedService>(QStringLiteral("first")));
            locator.registerLazySingleton<sample::CountedService>(
                [] { return std::make_shared<sample::CountedService>(QStringLiteral("second")); });
            locator.registerFactory<sample::Other>([] { return std::make_shared<sample::Other>(); });
            // Builds the lazy object. Without this lookup there would be no "second" to destroy
            // and the list would hold only "first".
            locator.get<sample::CountedService>();
            const auto held = locator.get<sample::Other>();
            locator.reset();
            // Checked right after reset() and before the locator's own destructor, so the release
            // must come from reset() itself.
            QCOMPARE(destroyed, (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
            QVERIFY(!locator.isRegistered<sample::Service>());
            QVERIFY(!locator.isRegistered<sample::Other>());
            QCOMPARE(held->value, 7); // a factory product belongs to whoever looked it up
            QVERIFY(messageOf([&] { locator.get<sample::Service>(); }).contains("No registration of sample::Service"));
        }
        // The pointer is static and the list is local, so it must be cleared before this function
        // ends.
        sample::CountedService::destroyed = nullptr;
    }

    void getItIsOneLocatorForTheProcess() {
        // Compares addresses: both calls must return a reference to the same object, not a copy.
        QCOMPARE(&getIt(), &getIt());
        getIt().registerSingleton<sample::Other>(std::make_shared<sample::Other>());
        QCOMPARE(getIt().get<sample::Other>()->value, 7);
        // This locator outlives the test, so the registration is removed; otherwise registering
        // Other in it again would be an error.
        getIt().reset();
        QVERIFY(!getIt().isRegistered<sample::Other>());
    }
};

QTEST_GUILESS_MAIN(TstServiceLocator)
#include "tst_service_locator.moc"
