/*
 * Reduces benchmark samples to a median, a percentile or a maximum and prints results as
 * tab-separated lines. The two functions that sort take their vector by value, so the caller's
 * samples keep their order. Times are turned into text before they reach printRow(), which formats
 * the ratio alone.
 */
#include "BenchStats.h"

#include <QTextStream>
#include <QtNumeric>

#include <algorithm>
#include <cmath>

double BenchStats::median(QVector<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const int middle = values.size() / 2;
    // An even count averages the two middle values: 1, 2, 4, 10 gives (2 + 4) / 2 = 3.
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2;
}

double BenchStats::percentile(QVector<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    // With 21 values and p = 95, 19.95 rounds up to rank 20, index 19. p = 0 gives rank 0, which
    // the clamp lifts to index 0.
    const int rank = static_cast<int>(std::ceil(p / 100.0 * values.size()));
    return values.at(std::clamp(rank - 1, 0, values.size() - 1));
}

double BenchStats::maximum(const QVector<double> &values)
{
    return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
}

void BenchStats::printRow(const QString &name, const QString &measured, const QString &reference, double ratio,
                          const QString &target, const QString &met)
{
    QTextStream out(stdout);
    out << "ROW\t" << name << '\t' << measured << '\t' << reference << '\t'
        << (qIsNaN(ratio) ? QStringLiteral("-") : QString::number(ratio, 'f', 2)) << '\t' << target << '\t' << met
        << '\n';
}

void BenchStats::printInfoRow(const QString &name, const QString &measured, const QString &reference, double ratio)
{
    printRow(name, measured, reference, ratio, QStringLiteral("-"), QStringLiteral("-"));
}

QString BenchStats::seconds(double value)
{
    // 0.25 s is shown as "250.0 ms".
    if (value < 1.0)
        return milliseconds(value * 1000.0);
    return QString::number(value, 'f', 3) + QStringLiteral(" s");
}

QString BenchStats::milliseconds(double value)
{
    return QString::number(value, 'f', value < 10 ? 2 : 1) + QStringLiteral(" ms");
}
