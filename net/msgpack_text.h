// Reading a text from a MessagePack object: the servers send texts as str or as bin.
#pragma once

#include <msgpack.hpp>
#include <string>

namespace Vantir {

// The object's bytes when it is a str or a bin; false (and `out` untouched) for any other type.
inline bool ReadMsgpackText(const msgpack::object& o, std::string& out) {
  if (o.type == msgpack::type::STR) {
    out.assign(o.via.str.ptr, o.via.str.size);
    return true;
  }
  if (o.type == msgpack::type::BIN) {
    out.assign(o.via.bin.ptr, o.via.bin.size);
    return true;
  }
  return false;
}

}  // namespace Vantir
