#pragma once
// Order statistics of benchmark samples and the result lines the benchmark script turns into its table.

#include <QString>
#include <QVector>

class BenchStats final
{
public:
    BenchStats() = delete;

    static double median(QVector<double> values);
    // Nearest-rank percentile, p in [0, 100]; 0 for no values.
    static double percentile(QVector<double> values, double p);
    static double maximum(const QVector<double> &values);

    // One line "ROW<TAB>name<TAB>measured<TAB>reference<TAB>ratio<TAB>target<TAB>met" on standard output;
    // a NaN ratio is shown as "-".
    static void printRow(const QString &name, const QString &measured, const QString &reference, double ratio,
                         const QString &target, const QString &met);
    // A row whose figures are only shown, with no target.
    static void printInfoRow(const QString &name, const QString &measured, const QString &reference, double ratio);

    // "12.3 ms", "1.234 s" and the like.
    static QString seconds(double value);
    static QString milliseconds(double value);
};
