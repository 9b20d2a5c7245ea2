#pragma once

#include <QtTest>

#include <functional>

#include "data/models/server_addresses.h"
#include "utils/json_read.h"

// Shared by the wire-model suites: JSON literals, fixed addresses and the reading-rule table runner.
namespace model_test {

using pylo::core::Json;

inline Json parse(const QByteArray &text) { return Json::parse(text.constData(), text.constData() + text.size()); }

inline QString dump(const Json &value) { return QString::fromStdString(value.dump()); }

inline const pylo::hub::ServerAddresses &addresses() {
    static const pylo::hub::ServerAddresses a{QStringLiteral("https://api.test"), QStringLiteral("https://site.test"),
                                              QStringLiteral("https://web.test:8443")};
    return a;
}

// A marker for "the key is missing" in the rule tables.
inline const QByteArray kMissing = QByteArrayLiteral("<missing>");
// A marker for "fromJson throws a type violation".
inline const QByteArray kThrows = QByteArrayLiteral("<throws>");

using ReadWrite = std::function<Json(const Json &)>;

// Columns of a rule table: which model, its valid base object, the key to change, the new value
// (JSON text or kMissing), and what toJson then writes under `outKey` (JSON text or kThrows).
inline void ruleColumns() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("outKey");
    QTest::addColumn<QByteArray>("expected");
}

inline void rule(const char *model, const char *key, const QByteArray &value, const QByteArray &expected,
                 const char *outKey = nullptr) {
    QTest::addRow("%s.%s=%s", model, key, value.constData())
        << QString::fromLatin1(model) << QByteArray(key) << value << QByteArray(outKey ? outKey : key) << expected;
}

inline void runRule(const Json &base, const ReadWrite &readWrite) {
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, outKey);
    QFETCH(QByteArray, expected);
    Json input = base;
    if (value == kMissing)
        input.erase(key.toStdString());
    else
        input[key.toStdString()] = parse(value);
    if (expected == kThrows) {
        QVERIFY_THROWS_EXCEPTION(pylo::core::JsonTypeError, readWrite(input));
        return;
    }
    const Json out = readWrite(input);
    QCOMPARE(dump(out.at(outKey.toStdString())), dump(parse(expected)));
}

} // namespace model_test
