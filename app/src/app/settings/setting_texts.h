/*
 * Texts the settings pages share: the prompt of an optional field left empty (the backend, the
 * connection helper or the engine, then keeps its own default and nothing is sent), and model
 * texts from kit's tables as Qt strings.
 */
#pragma once

#include <QString>

#include <string_view>

namespace app {

inline QString backendDefaultText() { return QStringLiteral("Backend default"); }

inline QString modelText(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace app
