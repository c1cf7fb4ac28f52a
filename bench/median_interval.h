// The median of a benchmark's samples and the range that holds the true median with at least
// 95 % confidence. The range comes from the order of the samples alone, whatever the shape of
// their noise, so that a reader sees how large a difference that noise allows.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

struct MedianInterval
{
    double median;
    double low;
    double high;
};

// The chance of exactly `heads` heads in `tosses` tosses of a fair coin.
inline double fairCoinChance(std::size_t tosses, std::size_t heads)
{
    return std::exp(std::lgamma(tosses + 1.0) - std::lgamma(heads + 1.0)
                    - std::lgamma(tosses - heads + 1.0) - double(tosses) * std::log(2.0));
}

inline MedianInterval medianInterval(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const std::size_t count = samples.size();
    const double median =
        count % 2 ? samples[count / 2] : (samples[count / 2 - 1] + samples[count / 2]) / 2;
    // The sample of rank r (counted from 0) lies above the true median when at most r samples
    // fall below it, which is as likely as at most r heads in `count` tosses of a fair coin.
    // The interval is the pair of ranks r and count - 1 - r with the largest r that leaves at
    // most 2.5 % on each side; with fewer than six samples no r does, and it is their range.
    std::size_t rank = 0;
    double below = fairCoinChance(count, 0);
    while (rank + 1 < count / 2) {
        const double next = below + fairCoinChance(count, rank + 1);
        if (next > 0.025)
            break;
        below = next;
        ++rank;
    }
    return {median, samples[rank], samples[count - 1 - rank]};
}

// "median [low, high]", with the decimals given.
inline std::string medianIntervalText(const std::vector<double> &samples, int decimals)
{
    const MedianInterval interval = medianInterval(samples);
    char text[80];
    std::snprintf(text, sizeof text, "%.*f [%.*f, %.*f]", decimals, interval.median, decimals,
                  interval.low, decimals, interval.high);
    return text;
}
