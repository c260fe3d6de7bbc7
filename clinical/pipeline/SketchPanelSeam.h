// What opening an examination hands the sketch panel: the instrument's sketch template and the
// caption choices. The panel fills these in; empty ones drop what they are given.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kadrix::clinical {

struct SketchPanelSeam {
    std::function<void(const std::string& templateFile)> loadTemplate;
    std::function<void(const std::vector<std::string>& captions)> setCaptionChoices;
};

}  // namespace kadrix::clinical
