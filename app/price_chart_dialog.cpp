// The chart: a stepped price line on a date axis, and the target line.
#include "app/price_chart_dialog.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

namespace kestrel {

namespace {

qreal Msecs(std::int64_t seconds) { return qreal(seconds) * 1000.0; }
qreal Units(std::int64_t cents) { return qreal(cents) / 100.0; }

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

TPriceChartDialog::TPriceChartDialog(const TOfferHistory& history,
                                     const std::optional<TPrice>& target, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle("Price history - " + FromUtf8(history.Description));
  resize(560, 380);

  std::string currency;
  for (auto point = history.Points.rbegin(); point != history.Points.rend(); ++point)
    if (point->Price) {
      currency = point->Price->Currency;
      break;
    }

  auto* prices = new QLineSeries;
  prices->setName("Price");
  std::optional<qreal> last;
  std::int64_t first = history.LastSeen, end = history.LastSeen;
  qreal low = 0, high = 0;
  for (const TPricePoint& point : history.Points) {
    if (!point.Price || point.Price->Currency != currency) continue;
    const qreal value = Units(point.Price->Cents);
    if (last) prices->append(Msecs(point.Time), *last);  // the step down or up
    prices->append(Msecs(point.Time), value);
    low = last ? std::min(low, value) : value;
    high = last ? std::max(high, value) : value;
    first = std::min(first, point.Time);
    end = std::max(end, point.Time);
    last = value;
  }
  if (last) prices->append(Msecs(end), *last);

  auto* chart = new QChart;
  chart->setTitle(FromUtf8(history.Description));
  chart->addSeries(prices);
  // A little room either side, and a minute at least, so a short history is not squeezed
  // against one edge.
  const std::int64_t span = end - first;
  const std::int64_t pad = span < 60 ? (60 - span) / 2 + 1 : span / 20;
  const std::int64_t shown = span + 2 * pad;
  if (target && target->Currency == currency && last) {
    auto* line = new QLineSeries;
    line->setName("Target price " + FromUtf8(target->Written));
    const qreal value = Units(target->Cents);
    line->append(Msecs(first - pad), value);  // across the whole chart
    line->append(Msecs(end + pad), value);
    chart->addSeries(line);
    low = std::min(low, value);
    high = std::max(high, value);
  }

  auto* time = new QDateTimeAxis;
  time->setFormat(shown > 2 * 86400 ? "dd MMM" : shown > 3600 ? "dd MMM hh:mm" : "hh:mm:ss");
  time->setTitleText("Seen");
  time->setRange(QDateTime::fromSecsSinceEpoch(first - pad),
                 QDateTime::fromSecsSinceEpoch(end + pad));
  auto* amount = new QValueAxis;
  amount->setTitleText(currency.empty() ? "Price" : "Price (" + FromUtf8(currency) + ")");
  amount->setLabelFormat("%.2f");
  const qreal margin = std::max<qreal>((high - low) * 0.1, 1.0);
  amount->setRange(std::max<qreal>(0, low - margin), high + margin);
  amount->applyNiceNumbers();
  chart->addAxis(time, Qt::AlignBottom);
  chart->addAxis(amount, Qt::AlignLeft);
  for (QAbstractSeries* series : chart->series()) {
    series->attachAxis(time);
    series->attachAxis(amount);
  }

  ChartView = new QChartView(chart, this);
  ChartView->setRenderHint(QPainter::Antialiasing);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ChartView);
}

}  // namespace kestrel
