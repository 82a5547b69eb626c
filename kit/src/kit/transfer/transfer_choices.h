/*
 * The two choices of a file transfer: its direction, and what a download into an existing folder
 * does with a name that is already there. Raw values are the texts the File Transfer window shows,
 * in the order it offers them (tabled_enum.h); file_transfer_request.h carries both.
 */
#pragma once

#include "kit/base/tabled_enum.h"

#include <string_view>

namespace kit {

enum class TransferDirection { upload, download };

template <>
struct EnumTable<TransferDirection> {
    static constexpr std::array<RawRow<TransferDirection, std::string_view>, 2> rows{{
        {TransferDirection::upload, "Upload"},
        {TransferDirection::download, "Download"},
    }};
};

enum class DownloadConflictPolicy { skip, replace };

template <>
struct EnumTable<DownloadConflictPolicy> {
    static constexpr std::array<RawRow<DownloadConflictPolicy, std::string_view>, 2> rows{{
        {DownloadConflictPolicy::skip, "Skip existing files"},
        {DownloadConflictPolicy::replace, "Replace existing files"},
    }};
};

} // namespace kit
