// Start-up wiring of the feeds into the target model.
#include "ais/target_feeds.h"

#include "ais/ais_store_sink.h"
#include "ais/nmea_feed.h"
#include "chartdata/mercator.h"
#include "net/ais_client.h"
#include "net/wifi_client.h"

namespace Vantir {

// Points the AIS session at the store sink, with the sink's own projection, and hands each Wi-Fi
// sentence to ApplyNmeaSentence.
void InstallTargetFeeds() {
  ShipStoreAisSink& sink = ShipStoreAisSink::Instance();
  AISClient::Instance().session.sink = &sink;
  AISClient::Instance().session.projection = sink.projection;
  WIFIClient::Instance().sentenceHandler = [](const char* line, int length) {
    // Static, so that it is built once, at the first sentence.
    static const Mercator projection;
    ApplyNmeaSentence(line, length, projection);
  };
}

}  // namespace Vantir
