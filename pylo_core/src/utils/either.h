#pragma once

#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

namespace pylo::core {

// The value of an operation that succeeds without a result.
struct Unit {
    friend constexpr bool operator==(Unit, Unit) noexcept { return true; }
};
inline constexpr Unit unit{};

// Explicit constructors rather than plain aggregates: `Left(failure)` is then an ordinary
// constructor call, which every C++20 compiler accepts (clang before 16 has no parenthesised
// aggregate initialisation), and a bare value never turns into either side by accident.
template <typename L> struct Left {
    constexpr explicit Left(L v) : value(std::move(v)) {}
    L value;
};
template <typename R> struct Right {
    constexpr explicit Right(R v) : value(std::move(v)) {}
    R value;
};
template <typename L> Left(L) -> Left<L>;
template <typename R> Right(R) -> Right<R>;

// Reading the wrong side of an Either is a bug in the caller, not an expected failure.
class EitherAccessError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Exactly one of a failure (left) or a value (right). Callers take it apart with fold().
template <typename L, typename R> class Either {
public:
    Either(Left<L> l) : m_value(std::in_place_index<0>, std::move(l.value)) {}
    Either(Right<R> r) : m_value(std::in_place_index<1>, std::move(r.value)) {}
    template <typename U>
    requires std::is_convertible_v<U, L> &&(!std::is_same_v<L, R>)Either(Left<U> l)
        : m_value(std::in_place_index<0>, L(std::move(l.value))) {}
    template <typename U>
    requires std::is_convertible_v<U, R> &&(!std::is_same_v<L, R>)Either(Right<U> r)
        : m_value(std::in_place_index<1>, R(std::move(r.value))) {}

    static Either left(L l) { return Either(Left<L>{std::move(l)}); }
    static Either right(R r) { return Either(Right<R>{std::move(r)}); }

    bool isLeft() const noexcept { return m_value.index() == 0; }
    bool isRight() const noexcept { return m_value.index() == 1; }

    const L &leftValue() const {
        if (!isLeft())
            throw EitherAccessError("Either: leftValue() on a Right");
        return std::get<0>(m_value);
    }
    const R &rightValue() const {
        if (!isRight())
            throw EitherAccessError("Either: rightValue() on a Left");
        return std::get<1>(m_value);
    }

    template <typename FL, typename FR> decltype(auto) fold(FL &&onLeft, FR &&onRight) const & {
        if (isLeft())
            return std::forward<FL>(onLeft)(std::get<0>(m_value));
        return std::forward<FR>(onRight)(std::get<1>(m_value));
    }
    template <typename FL, typename FR> decltype(auto) fold(FL &&onLeft, FR &&onRight) && {
        if (isLeft())
            return std::forward<FL>(onLeft)(std::get<0>(std::move(m_value)));
        return std::forward<FR>(onRight)(std::get<1>(std::move(m_value)));
    }

    friend bool operator==(const Either &a, const Either &b) { return a.m_value == b.m_value; }

private:
    std::variant<L, R> m_value;
};

} // namespace pylo::core
