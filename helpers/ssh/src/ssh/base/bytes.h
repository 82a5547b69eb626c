/*
 * The shared byte vocabulary (common/bytes) under the SSH library's names: Bytes and ByteView,
 * the wiping SecretBytes, and the checked Reader and the Writer that every layer reads and writes
 * wire values with. No other code indexes packet bytes.
 */
#pragma once

#include "bytes/bytes.h"
#include "bytes/secret_bytes.h"
#include "bytes/wire_reader.h"
#include "bytes/wire_writer.h"

namespace ssh {

using common::asBytes;
using common::asText;
using common::Bytes;
using common::ByteView;
using common::kMaxNameLength;
using common::kMaxNameListLength;
using common::Reader;
using common::SecretBytes;
using common::SecretWriter;
using common::splitNameList;
using common::Writer;

} // namespace ssh
