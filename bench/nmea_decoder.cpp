// NMEA AIS decoding throughput, single thread, each sentence checked, unarmoured and decoded into the
// decode context: over the corpus of real sentences (most of them of types the decoder refuses), and
// over a generated corpus of valid sentences in the mix of a busy port's traffic.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "net/nmea_decoder.h"
#include "tests/support/nmea_writer.h"

namespace {

std::vector<std::string> LoadCorpus() {
  std::string root = std::getenv("CORVANE_SOURCE_DIR") ? std::getenv("CORVANE_SOURCE_DIR") : "";
  if (root.empty()) {
    root = __FILE__;
    root = root.substr(0, root.rfind('/')) + "/..";
  }
  std::ifstream in(root + "/tests/data/ais/sample.aivdm");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] == '!') lines.push_back(line + "\r\n");
  return lines;
}

void BM_ParseAisCorpus(benchmark::State& state) {
  const std::vector<std::string> lines = LoadCorpus();
  if (lines.empty()) {
    state.SkipWithError("corpus not found");
    return;
  }
  Vantir::AisDecodeContext context;
  int64_t decoded = 0;
  for (auto _ : state) {
    for (const std::string& line : lines) decoded += Vantir::ParseAisSentence(context, int(line.size()), line.data()) > 0;
    benchmark::DoNotOptimize(context.position.lat);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(lines.size()));
  state.counters["decoded_share"] = double(decoded) / double(state.iterations() * int64_t(lines.size()));
}
BENCHMARK(BM_ParseAisCorpus);

// Valid sentences in the mix a receiver in a busy port hears, per 100 messages: 70 position reports
// (types 1-3), 8 static and voyage reports (type 5, two fragments each), 12 class B positions
// (type 18), 6 class B static reports (type 24, parts A and B), 3 aids to navigation (type 21, one in
// two fragments) and 1 class B extended report (type 19, two fragments).
struct Sentence {
  std::string text;
  bool decodes = true;  // false for the first fragment of a type 19 message
};

std::vector<Sentence> TrafficMix(int messages) {
  using Vantir::TestSupport::AisBitWriter;
  using Vantir::TestSupport::AisSentences;
  std::mt19937 rng(1212);
  auto any = [&](int bits) { return int32_t(rng() & ((1u << bits) - 1)); };
  auto mmsi = [&] { return int32_t(412000000 + rng() % 1000000); };
  auto lon = [&] { return int32_t((121 * 60 + int(rng() % 600)) * 10000 + any(13)); };
  auto lat = [&] { return int32_t((31 * 60 + int(rng() % 600)) * 10000 + any(13)); };
  auto dimensions = [&](AisBitWriter& w) { w.Put(any(8), 9).Put(any(6), 9).Put(any(4), 6).Put(any(4), 6); };
  std::vector<Sentence> out;
  int sequence = 0;
  auto add = [&](const AisBitWriter& w, int splitAt = 0, bool firstDecodes = true) {
    const std::vector<std::string> sentences = AisSentences(w, splitAt, sequence);
    for (size_t k = 0; k < sentences.size(); ++k) out.push_back({sentences[k], k > 0 || firstDecodes});
    sequence = (sequence + 1) % 10;
  };
  for (int i = 0; i < messages; ++i) {
    const int pick = i % 100;
    AisBitWriter w;
    if (pick < 70) {
      Vantir::TestSupport::PositionFields f;
      f.type = 1 + pick % 3, f.mmsi = mmsi(), f.navStatus = any(3), f.rot = any(8) - 128;
      f.sogTenths = any(8), f.accuracy = any(1), f.lonE4Min = lon(), f.latE4Min = lat();
      f.cogTenths = int(rng() % 3600), f.heading = int(rng() % 360), f.second = any(5);
      add(Vantir::TestSupport::PositionMessage(f));
    } else if (pick < 78) {
      Vantir::TestSupport::StaticFields f;
      f.mmsi = mmsi(), f.imo = 9000000 + any(16), f.callSign = "BPAB" + std::to_string(pick);
      f.name = "COSCO SHIPPING NO " + std::to_string(pick), f.destination = "CN SHA";
      f.shipType = 70, f.toBow = 150, f.toStern = 40, f.toPort = 12, f.toStarboard = 14;
      f.epfd = 1, f.month = 12, f.day = 14, f.hour = 6, f.minute = 30, f.draughtTenths = 95;
      add(Vantir::TestSupport::StaticVoyageMessage(f), 336);
    } else if (pick < 90) {
      w.Put(18, 6).Put(0, 2).Put(mmsi(), 30).Put(0, 8).Put(any(8), 10).Put(any(1), 1);
      w.PutSigned(lon(), 28).PutSigned(lat(), 27).Put(rng() % 3600, 12).Put(511, 9).Put(any(5), 6);
      w.Put(0, 2).Put(1, 1).Put(1, 1).Put(1, 1).Put(1, 1).Put(0, 1).Put(0, 1).Put(0, 1).Put(0, 20);
      add(w);
    } else if (pick < 96) {
      w.Put(24, 6).Put(0, 2).Put(mmsi(), 30);
      if (pick % 2 == 0) {
        w.Put(0, 2).PutText("PLEASURE CRAFT " + std::to_string(pick), 20);
      } else {
        w.Put(1, 2).Put(37, 8).PutText("SRT", 3).Put(any(4), 4).Put(any(14), 20).PutText("BQR" + std::to_string(pick), 7);
        dimensions(w);
        w.Put(0, 6);
      }
      add(w);
    } else if (pick < 99) {
      w.Put(21, 6).Put(0, 2).Put(mmsi(), 30).Put(any(4), 5).PutText("YANGSHAN BUOY " + std::to_string(pick), 20);
      w.Put(any(1), 1).PutSigned(lon(), 28).PutSigned(lat(), 27);
      dimensions(w);
      w.Put(1, 4).Put(any(5), 6).Put(0, 1).Put(0, 8).Put(0, 1).Put(0, 1).Put(0, 1).Put(0, 1);
      const bool extended = pick == 98;
      if (extended) w.PutText("NORTH SIDE", 10).Put(0, 4);
      add(w, extended ? 288 : 0);
    } else {
      w.Put(19, 6).Put(0, 2).Put(mmsi(), 30).Put(0, 8).Put(any(8), 10).Put(any(1), 1);
      w.PutSigned(lon(), 28).PutSigned(lat(), 27).Put(rng() % 3600, 12).Put(511, 9).Put(any(5), 6);
      w.Put(0, 4).PutText("HAI XUN 0" + std::to_string(pick), 20).Put(37, 8);
      dimensions(w);
      w.Put(1, 4).Put(0, 1).Put(1, 1).Put(0, 1).Put(0, 4);
      add(w, 168, false);
    }
  }
  return out;
}

// Decoded sentences per second over the traffic mix (10,000 messages). Every sentence must decode as
// meant first; the first fragment of a type 19 message gives nothing on its own but counts as a
// sentence all the same.
void BM_ParseAisTrafficMix(benchmark::State& state) {
  const std::vector<Sentence> sentences = TrafficMix(10000);
  Vantir::AisDecodeContext context;
  for (const Sentence& s : sentences) {
    if ((Vantir::ParseAisSentence(context, int(s.text.size()), s.text.data()) > 0) != s.decodes) {
      state.SkipWithError("the generated corpus does not decode as meant");
      return;
    }
  }
  for (auto _ : state) {
    for (const Sentence& s : sentences) {
      benchmark::DoNotOptimize(Vantir::ParseAisSentence(context, int(s.text.size()), s.text.data()));
    }
    benchmark::DoNotOptimize(context.position.lat);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(sentences.size()));
}
BENCHMARK(BM_ParseAisTrafficMix);

void BM_ParseGpsRmc(benchmark::State& state) {
  const std::string line = Vantir::TestSupport::GpsSentence("GPRMC,120000,A,3110.5000,N,12130.2500,E,10.5,45.0,121226,,");
  Vantir::GpsContext context;
  if (Vantir::ParseGpsSentence(context, line.c_str(), 1) != Vantir::kGpsRmc) {
    state.SkipWithError("sentence refused");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(Vantir::ParseGpsSentence(context, line.c_str(), 1));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseGpsRmc);

}  // namespace
