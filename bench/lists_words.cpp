// lists_words COUNT: writes COUNT distinct pseudo-random lower-case words of
// 3 to 10 letters, one per line, the same ones on every run.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: lists_words COUNT\n", stderr);
    return 2;
  }
  const long count = std::atol(argv[1]);
  std::mt19937 random(2000);
  std::set<std::string> taken;
  std::vector<std::string> words;
  while (static_cast<long>(words.size()) < count) {
    std::string word(3 + random() % 8, ' ');
    for (char& c : word) c = static_cast<char>('a' + random() % 26);
    if (taken.insert(word).second) words.push_back(word);
  }
  for (const std::string& word : words) std::printf("%s\n", word.c_str());
  return 0;
}
