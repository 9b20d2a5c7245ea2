#pragma once

// For suites of pages built on the shared page pieces: the QML singletons a page talks to
// (snack bars, the browser, touch feedback), read and replaced from C++.
//
//     ViewHarness h;
//     auto opener = page_test::recordUrls(h.engine());
//     h.load("AboutPage", ...);
//     ... click a link ...
//     QCOMPARE(opener->opened, {QUrl("https://web.test/privacy")});
//     QCOMPARE(page_test::snackBars(h.engine())->currentText(), "...");

#include <memory>

#include <QList>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>

#include "presentation/widgets/haptics.h"
#include "presentation/widgets/snack_bar_host.h"
#include "presentation/widgets/url_opener.h"

namespace page_test {

// The engine's instance of a singleton of the Pylo.Hub module (made on first use).
template <typename T> T *singleton(QQmlEngine &engine, const char *name) {
    const int typeId = qmlTypeId("Pylo.Hub", 1, 0, name);
    return typeId < 0 ? nullptr : engine.singletonInstance<T *>(typeId);
}

inline pylo::hub::SnackBarHost *snackBars(QQmlEngine &engine) {
    return singleton<pylo::hub::SnackBarHost>(engine, "SnackBarHost");
}

// The texts of every snack bar shown so far, oldest first.
inline QStringList snackTexts(QQmlEngine &engine) {
    QStringList texts;
    if (auto *host = snackBars(engine))
        for (const auto &message : host->messages())
            texts << message.text;
    return texts;
}

// Records what it was asked to open; it refuses what the desktop's opener would refuse.
class RecordingUrlOpener final : public pylo::hub::ExternalUrlOpener {
public:
    QList<QUrl> opened;
    bool canOpen(const QUrl &url) const override { return pylo::hub::DesktopUrlOpener().canOpen(url); }
    bool open(const QUrl &url) override {
        opened << url;
        return true;
    }
};

// From now on the engine's UrlOpener records instead of starting the browser.
inline std::shared_ptr<RecordingUrlOpener> recordUrls(QQmlEngine &engine) {
    auto recorder = std::make_shared<RecordingUrlOpener>();
    if (auto *opener = singleton<pylo::hub::UrlOpener>(engine, "UrlOpener"))
        opener->setBackend(recorder);
    return recorder;
}

class RecordingHaptics final : public pylo::hub::HapticFeedback {
public:
    QStringList calls;
    void lightImpact() override { calls << QStringLiteral("light"); }
    void mediumImpact() override { calls << QStringLiteral("medium"); }
    void selectionClick() override { calls << QStringLiteral("selection"); }
};

inline std::shared_ptr<RecordingHaptics> recordHaptics(QQmlEngine &engine) {
    auto recorder = std::make_shared<RecordingHaptics>();
    if (auto *haptics = singleton<pylo::hub::Haptics>(engine, "Haptics"))
        haptics->setBackend(recorder);
    return recorder;
}

} // namespace page_test
