/*
 * Turns a std::type_info into text: demangled through the C++ ABI on GNU-style compilers,
 * elsewhere with a leading class or struct keyword cut off. The short form is cut from that
 * qualified result.
 */
#include "utils/type_names.h"

#include <cstdlib>
#include <memory>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif

namespace pylo::core {

QString qualifiedTypeName(const std::type_info &type) {
#if defined(__GNUG__)
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter; on failure
    // the raw name is returned below.
    std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                      std::free);
    if (status == 0 && demangled)
        return QString::fromUtf8(demangled.get());
    return QString::fromUtf8(type.name());
#else
    // MSVC's names are readable already, after the "class " or "struct " in front.
    QString name = QString::fromUtf8(type.name());
    for (const auto prefix : {QStringLiteral("class "), QStringLiteral("struct ")})
        if (name.startsWith(prefix))
            name = name.mid(prefix.size());
    return name;
#endif
}

QString readableTypeName(const std::type_info &type) {
    const QString name = qualifiedTypeName(type);
    // Keep everything from the last "::" that is not inside template brackets.
    int depth = 0;
    qsizetype start = 0;
    // For std::vector<a::B> the colon at index 3 sets start to 5; the pair inside the brackets is
    // at depth 1 and skipped, giving vector<a::B>.
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == u'<')
            ++depth;
        else if (c == u'>')
            --depth;
        else if (depth == 0 && c == u':' && i + 1 < name.size() && name.at(i + 1) == u':')
            start = i + 2;
    }
    return name.mid(start);
}

} // namespace pylo::core
