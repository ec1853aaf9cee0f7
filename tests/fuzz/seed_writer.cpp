// Writes the fuzzers' starting inputs into seeds/<target>/ of the folder given (tests/fuzz by
// default), built with the tests' fixture writers and the program's own packers, so that every
// seed is a sound input of its reader (a few are deliberately damaged). Run by hand after a format
// changes: fuzz_seed_writer [folder]; the seeds are committed.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
#include "ais/ship_cache_db.h"
#include "chartdata/cell_geometry.h"
#include "foundation/reader.h"
#include "net/service_config.h"
#include "presentation/instruction_list.h"
#include "presentation/instruction_text.h"
#include "presentation/presentation_library.h"
#include "services/history_records.h"
#include "services/tile_value.h"
#include "tools/fixtures/ais_server_writer.h"
#include "tools/fixtures/cell_writer.h"
#include "tests/support/dic_writer.h"
#include "tests/support/geometry_blob_writer.h"
#include "tools/fixtures/gzip_writer.h"
#include "tools/fixtures/history_writer.h"
#include "tests/support/image_writers.h"
#include "tests/support/mark_store_writer.h"
#include "tests/support/nmea_writer.h"
#include "tests/support/psl_fixture.h"
#include "tests/support/spatial_store_writer.h"
#include "tools/fixtures/tile_server_fixture.h"
#include "fuzz_library.h"

using namespace Vantir;
using namespace Vantir::TestSupport;
using namespace Vantir::Test;
using Bytes = std::vector<uint8_t>;

namespace {

// Every path the writer makes starts here. It is relative to the working directory unless main
// replaces it, which has to happen before the first seed is written.
std::string root = "tests/fuzz";
// Counts failed opens, short writes and fixtures that could not be built. A failure does not stop
// the run, so one run reports them all, and main turns a count above zero into exit status 1.
int failures = 0;

// Makes seeds/ and then seeds/<target>/, parent first because mkdir creates one level at a time.
// The results are ignored since the folders normally exist already; if root itself is missing, the
// failure shows when Seed cannot open its file.
std::string Folder(const std::string& target) {
  const std::string seeds = root + "/seeds";
  mkdir(seeds.c_str(), 0755);
  const std::string folder = seeds + "/" + target;
  mkdir(folder.c_str(), 0755);
  return folder + "/";
}

// Writes one seed file, replacing an earlier one of the same name. Files of seeds that have since
// been renamed or dropped here are not deleted, so those have to be removed by hand.
void Seed(const std::string& target, const std::string& name, const Bytes& bytes) {
  const std::string path = Folder(target) + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    ++failures;
  }
  // The error branch is also reached with a null f when the open failed, and fclose must not be
  // given null.
  if (f) std::fclose(f);
}

// A literal passed here first becomes a std::string, which ends at its first zero byte. Binary
// content with zeros in it has to be given as Bytes instead.
Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }
// Puts the harness's leading control byte before the body. Some harnesses choose a reader with it
// (value modulo the number of readers), others a block size, so its meaning belongs to the target
// and must change together with that harness.
Bytes Pick(uint8_t pick, const Bytes& body) {
  Bytes out{pick};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}
// String literals convert to std::string but not to Bytes, so calls with a literal land here
// without ambiguity.
Bytes Pick(uint8_t pick, const std::string& body) { return Pick(pick, B(body)); }

// A file that cannot be opened counts as a failure and gives empty bytes. The caller still writes
// its seed, then holding nothing but the pick byte, if there is one; the exit status is what
// tells.
Bytes ReadFile(const std::string& path) {
  Bytes out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    ++failures;
    return out;
  }
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + n);
  std::fclose(f);
  return out;
}

// Turns instruction text into the stored binary form by parsing it and writing the list back. It
// uses the same embedded library as the instructions harness, so the names in the text are
// resolved against the library the reader will have.
Bytes StoredInstructions(const std::string& text, bool s52) {
  InstructionList list;
  if (s52)
    ParseS52InstructionText(text, FuzzLibrary::Get(), list);
  else
    ParseInstructionText(text, FuzzLibrary::Get(), list);
  Bytes out;
  WriteInstructionList(list, out, FuzzLibrary::Get());
  // The list is released by an explicit call, as the instructions harness does with its own lists,
  // and only after the bytes have been written from it.
  DestroyInstructionList(list);
  return out;
}

// Makes a ship with position and movement only, or, with full, one that also has its static and
// voyage groups. Seeds mix the two so that a reader meets a long record followed by a short one.
WireShip Ship(int32_t mmsi, bool full) {
  WireShip s;
  s.mmsi = mmsi;
  s.age = 12;
  s.lon = 121500000;
  s.lat = 31200000;
  s.sog = 1200;
  s.cog = 9000;
  s.hdg = 90;
  s.rot = -3;
  // Each optional group has its own flag, hasStatic or hasVoyage. A field added to a group belongs
  // under that group's flag.
  if (full) {
    s.hasStatic = true;
    s.length = 120, s.width = 20, s.left = 10, s.trail = 30;
    s.callSign = "BXYZ";
    s.name = "EAST STAR";
    s.shipType = 70;
    s.hasVoyage = true;
    s.imo = 9123456;
    s.draught = 85;
    s.destination = "SHANGHAI";
  }
  return s;
}

// Writes the seeds of the network formats. The sample ships, entries and positions are built once
// and shared, so a change to one of them alters the seeds of several targets.
void ProtocolSeeds() {
  // resp: the first byte sets the block size.
  Seed("resp", "simple", Pick(7, "+OK\r\n:42\r\n-ERR unknown\r\n"));
  // Byte 3 makes blocks of 1 + 3 % 64 = 4 bytes. The first length line fills one block, "hello" is
  // split after "hell", and the "$" of the null string arrives in the block before its "-1", so
  // the parser must keep its state between feeds.
  Seed("resp", "bulk", Pick(3, "$5\r\nhello\r\n$-1\r\n$0\r\n\r\n"));
  // Byte 63 makes blocks of 64 bytes, and the two replies together are 63 bytes long. Both arrive
  // in one block, so the harness has to go on with the rest of the block after the first reply is
  // complete. The second one nests an array and a null array.
  Seed("resp", "arrays", Pick(63, "*3\r\n$7\r\nmessage\r\n$4\r\nplan\r\n$12\r\n{\"items\":[]}\r\n*2\r\n*1\r\n:1\r\n*-1\r\n"));

  Seed("gunzip", "text", Compress("The quick brown fox jumps over the lazy dog. 0123456789"));
  // 4,300 bytes in two long runs, which compress to very little, so the output has to grow far
  // beyond the size of the input.
  Seed("gunzip", "repeats", Compress(std::string(4000, 'a') + std::string(300, 'b')));
  Seed("gunzip", "empty", Compress(""));
  Seed("gunzip", "zlib", Compress("zlib wrapped", DeflateWrapper::kZlib));

  std::vector<std::pair<int32_t, std::string>> entries{{412000001, "EAST STAR"}, {412000002, "WEST WIND"}};
  Seed("ais_replies", "search", Pick(0, SearchPayload(entries, 0)));
  Seed("ais_replies", "search_form1", Pick(0, SearchPayload(entries, 1)));
  std::vector<WireCompact> compact(3);
  // The middle entry gets false where the other two get true, so the list holds both values of
  // that field. Longitude rises and latitude falls from entry to entry.
  for (int i = 0; i < 3; ++i) compact[size_t(i)] = WireCompact{412000000 + i, i != 1, uint16_t(i), 121000000 + i * 1000, 31000000 - i * 500};
  Seed("ais_replies", "positions", Pick(1, PositionsPayload(1700000000, compact)));
  WireAtoN aid;
  aid.mmsi = 992000001;
  aid.lat = 31000000, aid.lon = 121000000;
  aid.name = "NO 3 BUOY";
  Seed("ais_replies", "records", Pick(2, RecordsPayload(RecordsBlock(1700000000, {Ship(412000001, true), Ship(412000002, false)}, {aid}))));
  const WireShip selected = Ship(412000003, true);
  Seed("ais_replies", "selected", Pick(3, SelectedPayload(1700000000, 412000003, &selected)));
  Seed("ais_replies", "selected_none", Pick(3, SelectedPayload(1700000000, 0x7FFFFFFF, nullptr)));

  // ais_stream: the first byte sets the block size; frames follow one another.
  auto frames = [](std::initializer_list<Bytes> list) {
    Bytes out;
    // Frames are joined with nothing between them, so the reader has to find each boundary from
    // the frames themselves.
    for (const Bytes& f : list) out.insert(out.end(), f.begin(), f.end());
    return out;
  };
  // The frame numbers are one higher than the picks of ais_replies for the same payloads: search
  // is 1 here and 0 there, positions 2 and 1, records 3 and 2, selected 4 and 3.
  Seed("ais_stream", "region_replies", Pick(255, frames({
      AisFrame(100, {}),
      AisFrame(3, RecordsPayload(RecordsBlock(1700000000, {Ship(412000001, true), Ship(412000002, false)}, {aid}))),
      AisFrame(2, PositionsPayload(1700000005, compact)),
      AisFrame(4, SelectedPayload(1700000006, 412000003, &selected)),
      AisFrame(1, SearchPayload(entries, 0))})));
  Seed("ais_stream", "small_blocks", Pick(0, frames({
      AisFrame(2, PositionsPayload(1700000000, compact)),
      AisFrame(3, RecordsPayload(RecordsBlock(1700000001, {Ship(412000001, false)}, {})))})));

  HistoryPoint point;
  point.lon = 121500000, point.lat = 31200000, point.sog = 500, point.cog = 18000, point.hdg = 17900, point.time = 1700000000;
  // The records are made for the same time range that the reply then declares; the two must be
  // changed together.
  std::vector<ReplayRecord> replay = MakeFleetRecords(2, 1700000000, 1700000003);
  Seed("history_replies", "replay", Pick(0, PackReplayReply(0, 1700000000, 1700000003, replay)));
  ShipStaticRecord ship;
  ship.id = "412000001";
  ship.point = point;
  ship.name = "EAST STAR";
  ship.callSign = "BXYZ";
  ship.imo = "9123456";
  ship.destination = "SHANGHAI";
  ship.length = 120;
  Seed("history_replies", "ships", Pick(1, PackShipsReply(0, {ship})));
  Seed("history_replies", "track", Pick(2, PackTrackReply(0, 1700000000, 1700000100, {point, point})));
  Seed("history_replies", "stat", Pick(3, PackStatReply(0, 1700000000, 1700000100, {{"412000001", 2.5, 3}, {"412000002", 0, 1}})));
  // One of the damaged seeds: it declares 1,000,000 items, far more than it carries. The harness
  // bounds allocations by the input size, so a reader must not make room on the strength of the
  // count alone.
  Seed("history_replies", "declared_more", Pick(0, PackDeclaredListReply(true, 1000000, "")));

  ServiceConfig config;
  config.version = 3;
  config.services.push_back({"history", "token", "http://127.0.0.1:8080/history"});
  ShipTypeGroup group;
  group.group = "Cargo";
  ShipItem item;
  item.name = "Cargo";
  // Three raw bytes, red, green and blue. The JSON service document in JsonSeeds gives the same
  // colour as the text "#1080F0".
  item.color = "\x10\x80\xF0";
  item.code = 70;
  group.data.push_back(item);
  config.shipTypes.push_back(group);
  Seed("service_config", "config", Pick(1, PackServiceConfig(config)));
  Seed("service_config", "groups", Pick(0, PackShipTypeGroups(config.shipTypes)));

  ShipBlock block;
  block.version = 17;
  CachedShip cached;
  cached.id = 5, cached.mmsi = 412000001, cached.length = 120, cached.name = "EAST STAR", cached.call_sign = "BXYZ";
  cached.imo_no = 9123456, cached.ship_type = 70;
  block.ships.push_back(cached);
  // The same object is changed and pushed again, so the second ship keeps the length, IMO number
  // and type of the first.
  cached.id = 6, cached.mmsi = 412000002, cached.name = "", cached.call_sign = "";
  block.ships.push_back(cached);
  Seed("ship_block", "block", B(PackShipBlock(block)));
  Seed("ship_block", "rows", B(PackRepeatedRows(3, 2, "\x92\x01\xce\x18\x8e\x58\x21")));

  // nmea: the first byte sets the block size.
  PositionFields position;
  // AIS counts longitude and latitude in ten-thousandths of a minute, so one degree is 60 * 10000
  // = 600000 units. Speed and course are in tenths: 123 is 12.3 knots and 900 is 90.0 degrees.
  position.mmsi = 412000001, position.sogTenths = 123, position.lonE4Min = 121 * 600000, position.latE4Min = 31 * 600000;
  position.cogTenths = 900, position.heading = 91, position.second = 12;
  StaticFields statics;
  statics.mmsi = 412000001, statics.imo = 9123456, statics.callSign = "BXYZ", statics.name = "EAST STAR";
  statics.destination = "SHANGHAI", statics.shipType = 70, statics.toBow = 80, statics.toStern = 40;
  statics.toPort = 10, statics.toStarboard = 10;
  // A position report fits in one sentence, so the first is enough. The static and voyage message
  // is too long for one, and the loop below appends all its fragments.
  std::string stream = AisSentences(PositionMessage(position))[0];
  for (const std::string& s : AisSentences(StaticVoyageMessage(statics), 300, 3)) stream += s;
  // Byte 40 makes blocks of 41 bytes, so sentences are cut in the middle and the line buffer must
  // join them.
  Seed("nmea", "own_writer", Pick(40, stream));
  Seed("nmea", "gps", Pick(127, GpsSentence("GPRMC,123519,A,3112.000,N,12130.000,E,012.4,084.4,230394,003.1,W") +
                                      GpsSentence("GPGGA,123519,3112.000,N,12130.000,E,1,08,0.9,545.4,M,46.9,M,,") +
                                      GpsSentence("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K") +
                                      GpsSentence("HEHDT,274.07,T") + GpsSentence("TIROT,-0.3,A")));
  // A few received sentences (class B, aids, base stations, two-part static data) as their text.
  Seed("nmea", "received", Pick(255,
      "!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4A\r\n"
      "!AIVDM,1,1,,A,B52K>;h00Fc>jpUlNV@ikwpUoP06,0*4C\r\n"
      "!AIVDM,1,1,,B,C5N3SRgPEnJGEBT>NhWAwwo862PaLELTBJ:V00000000S0D:R220,0*0B\r\n"
      "!AIVDM,1,1,,A,H42O55i18tMET00000000000000,2*6D\r\n"
      "!AIVDM,1,1,,A,H42O55lti4hhhilD3nink000?050,0*40\r\n"
      "!AIVDM,2,1,5,B,E1mg=5J1T4W0h97aRh6ba84<h2d;W:Te=eLvH50```q,0*46\r\n"
      "!AIVDM,2,2,5,B,:D44QDlp0C1DU00,2*36\r\n"));

  // http_response
  Seed("http_response", "sized", B("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n\r\n{\"a\":[1,2]}"));
  // Two chunks, of 5 and 3 bytes, make the body "helloabc". The second size line has an extension,
  // and a trailer follows the zero chunk; neither is part of the body.
  Seed("http_response", "chunked", B("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nETag: \"x1\"\r\n\r\n5\r\nhello\r\n3;ext=1\r\nabc\r\n0\r\nTrailer: v\r\n\r\n"));
  // There is no length and no chunking, so the body ends when the server closes the connection, as
  // the harness's server does after sending.
  Seed("http_response", "closed", B("HTTP/1.0 404 Not Found\r\nConnection: close\r\n\r\nno such tile"));
  Seed("http_response", "redirect", B("HTTP/1.1 301 Moved Permanently\r\nLocation: http://127.0.0.1/x\r\nContent-Length: 0\r\n\r\n"));
}

// One small PNG and one small JPEG serve three targets: as bare images, inside stored tiles and as
// the body of an HTTP reply.
void ImageSeeds() {
  std::vector<uint8_t> rgba(4 * 4 * 4);
  // The pattern is computed, not random, so that a rerun gives the same pixels. Values wrap at 256
  // (index 7 gives 259, stored as 3), and the alpha bytes vary along with the colours.
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 37);
  const Bytes png = WritePngRgba(4, 4, rgba);
  std::vector<uint8_t> rgb(8 * 8 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 11);
  const Bytes jpeg = WriteJpegRgb(8, 8, rgb, 80);
  Seed("image_decode", "png", png);
  Seed("image_decode", "jpeg", jpeg);
  Bytes large = png;
  // The header now claims 900 million pixels, about 3.6 GB at 4 bytes each, while the image data
  // is still that of 4 by 4. The decoder has to refuse it before making room for the pixels.
  SetPngHeaderSize(large, 30000, 30000);
  Seed("image_decode", "png_claims_large", large);

  TileCacheEntry tile;
  // The expiry is 3600 seconds after lastModified, the same span as max-age in the HTTP reply
  // below. lastModified is the instant that reply names in its Last-Modified header.
  tile.expiry = 1700003600;
  tile.lastModified = 1700000000;
  tile.etag = "\"abc123\"";
  tile.image = png;
  Seed("tile_value", "png_tile", EncodeTileValue(tile));
  // The length is taken from the PNG itself, because a client that is promised more bytes than
  // arrive does not get a complete reply, and the harness goes on to the tile steps only with a
  // complete one.
  Bytes reply = B("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nCache-Control: public, max-age=3600\r\n"
                  "Last-Modified: Tue, 14 Nov 2023 22:13:20 GMT\r\nExpires: Sunday, 06-Nov-94 08:49:37 GMT\r\n"
                  "ETag: \"t1\"\r\nContent-Length: " + std::to_string(png.size()) + "\r\n\r\n");
  reply.insert(reply.end(), png.begin(), png.end());
  Seed("http_response", "png_tile", reply);
  tile.image = jpeg;
  tile.etag = "";
  Seed("tile_value", "jpeg_tile", EncodeTileValue(tile));
}

void ChartSeeds() {
  // store_blobs: 0 geometry, 1 field list, 2 vertices, 3 label, 4 feature record, 5 extra.
  Seed("store_blobs", "geometry_line", Pick(0, SoundGeometryBlob(2, {{0, 0}, {100, 50}, {200, -40}})));
  // Seven points in two parts. The part sizes 4 and 3 must add up to the number of points; each
  // part ends on the point it began with.
  Seed("store_blobs", "geometry_parts", Pick(0, SoundGeometryBlob(3, {{0, 0}, {10, 0}, {10, 10}, {0, 0}, {2, 2}, {4, 2}, {2, 2}}, {4, 3})));
  Seed("store_blobs", "fields", Pick(1, FieldListBlob({{"NAME", 4}, {"COUNT", 1}, {"DEPTH", 3}, {"GEOM", 5}})));
  Seed("store_blobs", "vertices", Pick(2, Bytes{1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0}));
  Seed("store_blobs", "label", Pick(3, CorrectionLabelBlob("Wreck reported", 12.0f, 1, 0, 2, 1, 1, -1)));
  Seed("store_blobs", "feature", Pick(4, FeatureRecordBytes({{116, "EAST PIER"}, {75, "1,3"}, {187, "2"}})));
  Seed("store_blobs", "feature_extra", Pick(4, FeatureRecordBytes({{116, "LIGHT"}}, {1, 2, 0, 0, 0, 5, 0, 0, 0}, 1, 2)));
  Seed("store_blobs", "extra", Pick(5, Bytes{1, 2, 0, 0, 0, 0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  // instructions: 0 stored form, 1 own text, 2 S-52 text.
  const std::string ownText = "AC(CHYLW,64);LS(SOLD,1,CHGRF);SY(DEFSYM01);LC(CTNARE51);LS(DASH,2,CHMGD)";
  // The quoted arguments contain commas of their own: 'OBJNAM,VALSOU' is one argument naming two
  // attributes, which fill %s and %4.1lf in that order. A reader that split at every comma would
  // break the command.
  const std::string s52Text =
      "SY(BOYLAT13,90);TX(OBJNAM,1,2,2,'15110',0,0,CHBLK,26);TE('%s %4.1lf','OBJNAM,VALSOU',3,1,2,'15110',0,1,CHBLK,27);"
      "AP(DIAMOND1);LC(NAVARE51);CS(DEPARE01);AC(DEPDW);LS(DOTT,1,CHBLK)";
  // Pick 0 gets the binary form of the same two texts that picks 1 and 2 get as they stand, so a
  // change to a text changes two seeds.
  Seed("instructions", "stored_own", Pick(0, StoredInstructions(ownText, false)));
  Seed("instructions", "stored_s52", Pick(0, StoredInstructions(s52Text, true)));
  Seed("instructions", "own_text", Pick(1, ownText));
  Seed("instructions", "s52_text", Pick(2, s52Text));

  Seed("presentation_library", "small", SmallLibraryBytes());
  // The harness looks up class DEPARE and attribute 116 after loading, and this catalogue defines
  // both, so the seed reaches lookups that succeed.
  Seed("object_catalogue", "small",
       WriteDic({{42, 0, 9, "DEPARE", "Depth area", {{"zh", "深度区"}}}, {129, 0, 9, "SOUNDG", "Sounding", {}}},
                {{116, 0, 4, 9, "OBJNAM", "Object name", {{"zh", "名称"}}}, {87, 0, 2, 9, "DRVAL1", "Depth range value 1", {}}}));

  // cell: a small written cell with a point, a line and an area, a style block and a link table,
  // and the demo overview cell.
  CellWriter cell(3);
  // The first edge ends where the second begins, and the second ends at the first one's start, so
  // the two enclose a square of side 50000. The values returned are what the features below refer
  // to, so the edges are added first.
  const uint32_t e1 = cell.AddEdge({{0, 0}, {50000, 0}, {50000, 50000}});
  const uint32_t e2 = cell.AddEdge({{50000, 50000}, {0, 50000}, {0, 0}});
  // The size in bytes of one edge, valid for both since each has three points. An edge with
  // another number of points needs its own size.
  const int32_t edgeSize = int32_t(3 * sizeof(PointI));
  const auto line = cell.AddLineFeature({{0, e1, edgeSize}}, {{116, "FAIRWAY"}});
  const auto area = cell.AddLineFeature({{0, e1, edgeSize}, {kEdgeReversed, e2, edgeSize}}, {{302, "1"}}, {1});
  // This value is used twice, in the index entry and in the feature link table, and both must
  // point at the same record.
  const uint32_t pointRecord = cell.AddPointFeature({{116, "BUOY"}, {75, "3"}});
  // A point has a box without extent, its position as both corners. The line and the area below
  // get 0 to 50000, the extent of their edges.
  cell.SetIndexRecord(0, cell.IndexEntries(17, 1, {IndexedEntry{100, 100, 100, 100, PointEntryBytes(100, 100, 0, pointRecord)}}));
  cell.SetIndexRecord(1, cell.IndexEntries(85, 2, {IndexedEntry{0, 0, 50000, 50000, LineEntryBytes(0, 0, 50000, 50000, line.first, line.second)}}));
  cell.SetIndexRecord(2, cell.IndexEntries(302, 3, {IndexedEntry{0, 0, 50000, 50000, LineEntryBytes(0, 0, 50000, 50000, area.first, area.second)}}, 255, true));
  cell.SetStyleBlock(StyleRecordBytes(5, 'O', 1, 26010, StoredInstructions("AC(DEPDW);LS(SOLD,1,CHGRF)", false)));
  cell.SetFeatureLinkTable({{{FeatureIdBytes(1, 2, 3), int32_t(pointRecord)}}, {}, {}, {}});
  Seed("cell", "written", cell.Build());
  // The source root is fixed when the program is built, so the demo charts are read from the
  // source tree whatever folder is given on the command line.
  const std::string charts = std::string(CORVANE_SOURCE_ROOT) + "/resources/charts/";
  Seed("cell", "demo_overview", ReadFile(charts + "demo1_overview_not_for_navigation.vtc"));

  // chart_folder: 0 cells.cat, 1 global.smc, 2 global.ftb.
  CatalogEntrySpec entry;
  entry.type = 1, entry.x1 = 1000, entry.y1 = 2000, entry.x2 = 5000, entry.y2 = 6000, entry.name = "CELL1";
  // These are scale denominators, where a smaller number is a larger scale, so the order is
  // largestScale 5000, compilationScale 22000, smallestScale 90000.
  entry.compilationScale = 22000, entry.largestScale = 5000, entry.smallestScale = 90000, entry.orderKey = 2;
  CatalogEntrySpec second = entry;
  // Only the name, the left edge and the level differ from the first entry. The new x1 of 3000
  // stays below x2, 5000, so the box remains valid and overlaps the first.
  second.name = "CELL2", second.x1 = 3000, second.level = 3;
  Seed("chart_folder", "catalogue", Pick(0, CellCatalogBytes({entry, second})));
  Seed("chart_folder", "demo_catalogue", Pick(0, ReadFile(charts + "cells.cat")));
  Seed("chart_folder", "scale_minimums", Pick(1, ScaleMinimumTableBytes({{42, 50000, 3}, {129, 20000, 1}})));
  Seed("chart_folder", "suppression", Pick(2, SuppressionTableBytes({FeatureIdBytes(1, 2, 3)}, {{FeatureIdBytes(4, 5, 6), {{10, 20}, {30, 40}}}},
                                                                 {FeatureIdBytes(7, 8, 9)}, {})));
}

void StoreSeeds() {
  // The database writers need a file, so each store is built here and read back as bytes. It lies
  // directly in seeds/, outside the target folders, and relies on an earlier Seed call having made
  // seeds/.
  const std::string scratch = root + "/seeds/.scratch.sqlite";
  {
    // The inner block destroys the writer before its file is read back as a seed.
    SpatialStoreWriter store;
    // The && chain skips the remaining steps after the first that fails, and ok carries this on,
    // so a broken store counts as one failure. Field type 4 takes text and type 1 a number, as the
    // rows below show.
    bool ok = store.Create(scratch) && store.AddLayer("Buoys", 1, {{"NAME", 4}, {"COLOUR", 1}}) &&
              store.AddLayer("Fairways", 2, {{"NAME", 4}}, BoxTable::kPlain) &&
              store.AddLayer("Notes", 100, {{"TEXT", 4}});
    // Values are SQL fragments, so text brings its own single quotes and numbers do not. AddRow
    // returns 0 on failure. This row has no geometry blob, only a box without extent.
    ok = ok && store.AddRow("Buoys", 1, {}, RectI{100, 100, 100, 100}, {{"NAME", "'No 1'"}, {"COLOUR", "3"}}) != 0;
    ok = ok && store.AddRow("Fairways", 2, SoundGeometryBlob(2, {{0, 0}, {500, 500}}), RectI{0, 0, 500, 500}, {{"NAME", "'Main'"}}) != 0;
    ok = ok && store.SetStyleBlob("Fairways", StyleBlob(StoredInstructions("LS(DASH,2,CHMGD)", false)));
    ok = ok && store.AddMetaRow(SoundGeometryBlob(3, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 0}}));
    if (!ok) ++failures;
  }
  Seed("spatial_store", "layers", ReadFile(scratch));
  std::remove(scratch.c_str());

  MarkRowSql point;
  point.orderNumber = "1", point.name = "'Anchor here'", point.prim = "1", point.last = "1700000000";
  point.geom = VertexBlobSql({{1000, 2000}});
  // A JSON document inside an SQL string: a single quote in it would have to be doubled.
  point.json = "'{\"active\":true,\"markName\":\"Anchor here\",\"markType\":0,\"minScale\":0,\"rad\":0,\"toDistance\":500}'";
  point.reserved1 = "0";
  // Copied from the point, so the ring keeps its time, vertex and reserved1. Its shorter JSON
  // leaves out active and minScale, so the reader meets absent keys.
  MarkRowSql circle = point;
  circle.orderNumber = "2", circle.prim = "4", circle.name = "'Ring'";
  circle.json = "'{\"markName\":\"Ring\",\"markType\":1,\"rad\":300,\"toDistance\":200}'";
  if (!WriteMarkStore(scratch, {point, circle})) ++failures;
  Seed("mark_store", "user_marks", Pick(0, ReadFile(scratch)));
  MarkRowSql correction = point;
  correction.prim = "1";
  // The label blob is what this row adds to the point's values. The pick byte 1 below sends the
  // store to the corrections reader, since the harness looks at the lowest bit.
  correction.reserved2 = BlobSql(CorrectionLabelBlob("New wreck", 10.0f, 0, 1, 1, 2, 1, 0));
  if (!WriteMarkStore(scratch, {correction})) ++failures;
  Seed("mark_store", "corrections", Pick(1, ReadFile(scratch)));
  std::remove(scratch.c_str());
}

// The documents are raw strings with the delimiter J, so quotes need no escapes and adjacent
// literals join into one text. Every pick from 0 to 12 has a seed; a reader added to the harness
// also changes its modulo of 13.
void JsonSeeds() {
  // json_replies: the pick numbers of the harness.
  Seed("json_replies", "service_document", Pick(0,
      R"J([{"WorkSpace":"fuzz","Version":3,"Services":[{"name":"history","auth":"t","address":"http://127.0.0.1:9/h"},)J"
      R"J({"name":"shiplocation","address":"tcp://127.0.0.1:9"}],"ShipTypes":[{"group":"Cargo","data":[{"name":"Cargo","color":"#1080F0","code":70}]}]}])J"));
  Seed("json_replies", "update_manifest", Pick(1, R"J({"version":"1.2.0.0","wsp":["fuzz"],"url":"http://127.0.0.1/x"})J"));
  // The first row has the ship number as a number and the second as text, so both forms are
  // covered.
  Seed("json_replies", "search_reply", Pick(2, R"J([[1,412000001,0,0,0,0,"EAST STAR","BXYZ",9123456],[2,"412000002",0,0,0,0,"","",0]])J"));
  Seed("json_replies", "mark_document", Pick(3, R"J({"active":true,"centertX":10,"centertY":20,"markName":"A","markType":1,"minScale":5000,"rad":2.5,"toDistance":300})J"));
  Seed("json_replies", "search_history", Pick(4, R"J([{"mmsi":412000001,"name":"EAST STAR","callsgn":"BXYZ","imo":9123456}])J"));
  Seed("json_replies", "ship_query", Pick(5, R"J([[1,412000001,0,0,0,0,"EAST STAR","BXYZ"]])J"));
  Seed("json_replies", "offset_excludes", Pick(6, R"J({"exclude":[[120.5,30.1,121.0,31.0],[100,20,101,21]]})J"));
  // The harness also derives the catalogue kind from this byte, as 1 + byte / 13 % 3. Byte 7 gives
  // kind 1; 20 and 33 would pick the same reader with kinds 2 and 3.
  Seed("json_replies", "mark_styles", Pick(7, R"J([{"name":"area","inst":"AC(CHYLW,64);LS(SOLD,1,CHGRF)"},{"name":"sym","inst":"SY(DEFSYM01)"}])J"));
  Seed("json_replies", "pilot_plan", Pick(8,
      R"J({"formatVersion":"1.1","spaceName":"port","lastTime":1700000000,"defaultColor":"#FF8000","items":[{"mmsi":412000001,)J"
      R"J("nameEN":"EAST STAR","nameZH":"东星","callSign":"BXYZ","imo":9123456,"country":"CN","length":120.5,"width":20,"draft":8.5,)J"
      R"J("planTime":1700003600,"dynamic":"in","startPos":"A","endPos":"B","pilots":["Li","Wang"],"remarks":""}]})J"));
  // The first feature is a polygon whose ring ends on its first position, as GeoJSON requires. The
  // second has no id or properties and nests a point and a multi-line in a geometry collection.
  Seed("json_replies", "areas", Pick(9,
      R"J({"type":"FeatureCollection","features":[{"type":"Feature","id":7,"properties":{"VANTIR_ID":7,"VANTIR_NAM":"Zone",)J"
      R"J("VANTIR_GUP":"G","VANTIR_LAST":"2023-11-14 22:13:20"},"geometry":{"type":"Polygon","coordinates":[[[121,31],[121.1,31],)J"
      R"J([121.1,31.1],[121,31]]]}},{"type":"Feature","properties":{},"geometry":{"type":"GeometryCollection","geometries":[)J"
      R"J({"type":"Point","coordinates":[121,31]},{"type":"MultiLineString","coordinates":[[[121,31],[122,32]]]}]}}]})J"));
  // The three ships are given as a number, as text and as an object, one of each form.
  Seed("json_replies", "rule_matches", Pick(10, R"J([{"id":3,"ships":[412000001,"412000002",{"mmsi":412000003}]}])J"));
  Seed("json_replies", "ship_groups", Pick(11, R"J([{"group":"Tugs","color":"FF8000","data":[{"mmsi":412000001,"name":"TUG 1"}]}])J"));
  Seed("json_replies", "tidal_currents", Pick(12, R"J({"time":"2023-11-14 22:00","data":[{"lon":121.5,"lat":31.2,"cv":1.2,"cd":45}]})J"));
}

}  // namespace

int main(int argc, char** argv) {
  // The folder given must exist, since only seeds/ and the folders below it are made.
  if (argc > 1) root = argv[1];
  ProtocolSeeds();
  ImageSeeds();
  ChartSeeds();
  // Has to come after at least one of the calls above, which make the seeds/ folder its scratch
  // database is written to.
  StoreSeeds();
  JsonSeeds();
  if (failures) std::fprintf(stderr, "%d seeds could not be made\n", failures);
  return failures ? 1 : 0;
}
