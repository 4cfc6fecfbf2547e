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

#include "app/core/menu_captions.h"
#include "app/window_placement.h"

namespace kestrel {

namespace {

// The chart's own title has the room of the chart's width; the window title, of a title bar.
constexpr std::size_t kMaxChartTitleLength = 80;

qreal Msecs(std::int64_t seconds) { return qreal(seconds) * 1000.0; }
qreal Units(std::int64_t cents) { return qreal(cents) / 100.0; }

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The price line and what it spans.
struct TPriceLine {
  QLineSeries* Series = nullptr;
  std::int64_t First = 0, End = 0;  // seconds
  qreal Low = 0, High = 0;
  bool Empty = true;
};

// The currency of the latest point with an amount; "" when none has one.
std::string LatestCurrency(const TOfferHistory& history) {
  for (auto point = history.Points.rbegin(); point != history.Points.rend(); ++point)
    if (point->Price) return point->Price->Currency;
  return {};
}

// Steps: each price holds until the next change, the last one until the offer was last seen.
TPriceLine PriceLine(const TOfferHistory& history, const std::string& currency) {
  TPriceLine line{new QLineSeries, history.LastSeen, history.LastSeen};
  line.Series->setName("Price");
  std::optional<qreal> last;
  for (const TPricePoint& point : history.Points) {
    if (!point.Price || point.Price->Currency != currency) continue;
    const qreal value = Units(point.Price->Cents);
    if (last) line.Series->append(Msecs(point.Time), *last);
    line.Series->append(Msecs(point.Time), value);
    line.Low = last ? std::min(line.Low, value) : value;
    line.High = last ? std::max(line.High, value) : value;
    line.First = std::min(line.First, point.Time);
    line.End = std::max(line.End, point.Time);
    last = value;
  }
  if (last) line.Series->append(Msecs(line.End), *last);
  line.Empty = !last;
  return line;
}

}  // namespace

TPriceChartDialog::TPriceChartDialog(const TOfferHistory& history,
                                     const std::optional<TPrice>& target, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle("Price History \u2014 " + FromUtf8(ElideCaption(history.Description)));
  resize(560, 380);
  const std::string currency = LatestCurrency(history);
  TPriceLine prices = PriceLine(history, currency);
  auto* chart = new QChart;
  chart->setTitle(FromUtf8(ElideCaption(history.Description, kMaxChartTitleLength)));
  chart->addSeries(prices.Series);

  // A little room either side, and a minute at least, so a short history is not squeezed
  // against one edge.
  const std::int64_t span = prices.End - prices.First;
  const std::int64_t pad = span < 60 ? (60 - span) / 2 + 1 : span / 20;
  const std::int64_t from = prices.First - pad, to = prices.End + pad;
  if (target && target->Currency == currency && !prices.Empty) {
    auto* line = new QLineSeries;
    line->setName("Target price " + FromUtf8(target->Written));
    const qreal value = Units(target->Cents);
    line->append(Msecs(from), value);  // across the whole chart
    line->append(Msecs(to), value);
    chart->addSeries(line);
    prices.Low = std::min(prices.Low, value);
    prices.High = std::max(prices.High, value);
  }

  auto* time = new QDateTimeAxis;
  time->setFormat(to - from > 2 * 86400 ? "dd MMM"
                  : to - from > 3600    ? "dd MMM hh:mm"
                                        : "hh:mm:ss");
  time->setTitleText("Seen");
  time->setRange(QDateTime::fromSecsSinceEpoch(from), QDateTime::fromSecsSinceEpoch(to));
  auto* amount = new QValueAxis;
  amount->setTitleText(currency.empty() ? "Price" : "Price (" + FromUtf8(currency) + ")");
  amount->setLabelFormat("%.2f");
  const qreal margin = std::max<qreal>((prices.High - prices.Low) * 0.1, 1.0);
  amount->setRange(std::max<qreal>(0, prices.Low - margin), prices.High + margin);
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

// At any scale the whole window, title bar and bottom edge included, stays above the panel.
void TPriceChartDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FitWhenFramed(*this);
}

}  // namespace kestrel
