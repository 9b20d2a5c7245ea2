#pragma once

#include <QPointer>
#include <QQmlEngine>

#include <QLoggingCategory>

namespace pylo::hub {

// "PYLO_HUB_QML": the views' engine and what it was not given.
const QLoggingCategory &qmlLog();

// The one place a QML singleton wrapper finds the instance the composition root built. Each
// provided object stays owned by its maker: the engine is told never to delete it.
template <typename T> class QmlSingleton {
public:
    static void provide(T *instance) { slot() = instance; }

    static T *create(QQmlEngine *, QJSEngine *) {
        T *instance = slot().data();
        if (!instance) {
            // The engine reports the null as an error of the importing view.
            qCWarning(qmlLog()) << "No instance was provided for the QML singleton" << T::staticMetaObject.className();
            return nullptr;
        }
        QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
        return instance;
    }

private:
    static QPointer<T> &slot() {
        static QPointer<T> instance;
        return instance;
    }
};

} // namespace pylo::hub
