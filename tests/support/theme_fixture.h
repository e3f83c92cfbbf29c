// theme_fixture.h: theme files and theme pictures made in memory, for the
// tests of themes and of the widgets that draw with them.
#ifndef THEME_FIXTURE_H
#define THEME_FIXTURE_H

#include <string>
#include <utility>
#include <vector>

namespace lxtest {

// Named resources of a theme: {name, bytes}.
using ThemeResources = std::vector<std::pair<std::string, std::string>>;

// The bytes of a theme file holding these settings lines and resources.
std::string make_theme(const std::string &settings, const ThemeResources &resources = {});

// The memory image of a w x h 2-bit bitmap whose every pixel has grey level
// `level` (0 black .. 3 white), as a theme stores pictures.
std::string theme_picture(int w, int h, int level);

} // namespace lxtest

#endif
