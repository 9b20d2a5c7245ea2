#pragma once

#include <QStringList>

#include <utility>

#include "network/network_info.h"

namespace pylo::test {

// The computer's network interfaces as a suite says they are (one connection unless it names
// others). The machine's own cannot be switched off under a running suite, and differ from one
// machine to the next.
class FakeInterfaces final : public pylo::core::InterfaceStatusSource {
public:
    explicit FakeInterfaces(QStringList kinds = {QStringLiteral("ethernet")}) : m_kinds(std::move(kinds)) {}

    QStringList currentKinds() override { return m_kinds; }

    // Told as the system's source tells it: once for each list that differs from the last.
    void change(const QStringList &kinds) {
        if (kinds == m_kinds)
            return;
        m_kinds = kinds;
        emit kindsChanged(m_kinds);
    }
    // A cable plugged in or pulled out.
    void setConnected(bool connected) { change({connected ? QStringLiteral("ethernet") : QStringLiteral("none")}); }

private:
    QStringList m_kinds;
};

} // namespace pylo::test
