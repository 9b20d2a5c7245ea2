#pragma once
// Heavy headers every suite pulls in; precompiled once per build.
#include <QtCore>
#include <QtNetwork>
#include <QtTest>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>
#include <qcoro/qcorosignal.h>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
