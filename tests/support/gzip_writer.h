// Writers of compressed fixtures: gzip members, zlib streams and raw deflate data built with zlib,
// so that tests can damage them byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Vantir::TestSupport {

// Wrapper of the compressed data.
enum class DeflateWrapper { kGzip, kZlib, kRaw };

// `payload` compressed at the default level inside the given wrapper.
std::vector<uint8_t> Compress(const std::string& payload, DeflateWrapper wrapper = DeflateWrapper::kGzip);

}  // namespace Vantir::TestSupport
