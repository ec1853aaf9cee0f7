// Start-up registration of the region tools: the main toolbar's "区域回放" and "区域统计" panels and
// the chart's finish of a query region drawn for them.
#pragma once

namespace Vantir::UI {

void RegisterRegionTools();

}  // namespace Vantir::UI
