#pragma once
// Heavy headers every suite pulls in; precompiled once per build.
#include <QtCore>
#include <QtNetwork>
#include <QtTest>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>
#include <variant>
