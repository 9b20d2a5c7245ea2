#pragma once

#include <QPointer>
#include <QQmlEngine>

#include <QLoggingCategory>

namespace pylo::hub {

// The one place a QML singleton wrapper finds the instance the composition root built. Each
// provided object stays owned by its maker: the engine is told never to delete it.
template <typename T> class QmlSingleton {
public:
    static void provide(T *instance) { slot() = instance; }

    static T *create(QQmlEngine *, QJSEngine *) {
        T *instance = slot().data();
        if (!instance) {
            // The engine reports the null as an error of the importing view.
            qWarning("No instance was provided for the QML singleton %s", T::staticMetaObject.className());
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
