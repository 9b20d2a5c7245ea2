#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace pylo::hub {

// What a navigation hands the page it builds: the path parameters of the matched route
// ("/news/:id" gives {"id": ...}), the navigation's extra argument and the query of the location.
struct RouteArguments {
    QVariantMap params;
    QVariant extra;
    QString query;
};

// Builds the initial properties of one page: the state holders the page owns and its arguments.
// Objects the recipe creates are parented to `scope`, which the router destroys together with the
// page, so a page's state holders end with it. The composition root installs one recipe per route
// pattern ("/admin", "/news/:id", and "shell" for the main-tab frame).
using PageRecipe = std::function<QVariantMap(const RouteArguments &arguments, QObject *scope)>;

} // namespace pylo::hub
