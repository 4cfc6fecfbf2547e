// TPriceChartDialog: one offer's price over time as a Qt Charts line, with the watch's target
// price as a line across it.
#pragma once

#include <QDialog>
#include <optional>

#include "app/core/price_history.h"

class QShowEvent;
class QChartView;

namespace kestrel {

class TPriceChartDialog final : public QDialog {
 public:
  // Prices in the currency of the latest point are drawn as steps (a price holds until the
  // next change) up to the time the offer was last seen; points in another currency, or
  // without an amount, are left out. The target shows when it is in that currency.
  TPriceChartDialog(const TOfferHistory& history, const std::optional<TPrice>& target,
                    QWidget* parent = nullptr);

  QChartView* ChartView;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace kestrel
