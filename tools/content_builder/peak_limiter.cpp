#include "peak_limiter.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace content {

void amplifyUnder(std::vector<float>& samples, int rate, double gain, double ceiling) {
  const long long n = static_cast<long long>(samples.size());
  const long long reach = std::max(1, rate * 3 / 1000);  // 3 ms either side of a peak
  // The gain each sample may have on its own.
  std::vector<double> allowed(samples.size());
  for (long long i = 0; i < n; ++i) {
    const double level = std::fabs(samples[i]) * gain;
    allowed[i] = level > ceiling ? gain * ceiling / level : gain;
  }
  // The least of them within `reach` of each sample (a sliding minimum)...
  std::vector<double> least(samples.size());
  std::deque<long long> window;  // indices of increasing allowed gain
  for (long long i = 0, next = 0; i < n; ++i) {
    for (; next < n && next <= i + reach; ++next) {
      while (!window.empty() && allowed[window.back()] >= allowed[next]) window.pop_back();
      window.push_back(next);
    }
    while (window.front() < i - reach) window.pop_front();
    least[i] = allowed[window.front()];
  }
  // ...averaged over `reach` either side: smooth, and at a peak no more than the peak allows,
  // since every minimum averaged there already counts that peak.
  double sum = 0;
  long long count = 0;
  for (long long i = 0, in = 0, out = 0; i < n; ++i) {
    for (; in < n && in <= i + reach; ++in, ++count) sum += least[in];
    for (; out < i - reach; ++out, --count) sum -= least[out];
    samples[i] = static_cast<float>(samples[i] * std::min(gain, sum / count));
  }
}

}  // namespace content
