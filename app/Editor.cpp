/*
 * Applies clicks as root edits, keeping palette and poly.roots in step before the polynomials are
 * recomputed.
 */
#include "app/Editor.h"

#include "app/Geometry.h"
#include "display/CInput.h"
#include "math/CPolynomial.h"

#include <cstdlib>

// Either edit: the coefficients and the derivative anew, and the passes from the first.
static void Recompute(int32_t& pass)
{
    poly.Expand();
    poly.Derivative(dpoly);
    pass = 0;
}

void ClickStep(std::vector<CColor>& palette, int32_t& pass)
{
    if (input.pressed & leftButton) {
        // Separate statements fix the order of the rand calls; constructor arguments have none.
        int blue = rand();
        int green = rand();
        int red = rand();
        palette.back() = CColor(red, green, blue, 255);
        palette.push_back(CColor(0, 0, 0, 255));
        poly.AddRoot(PlanePoint(input.x, input.y));
        Recompute(pass);
    }
    if ((input.pressed & rightButton) && !poly.roots.empty()) {
        // Black stays last, so with three roots this erases index 2 of 4.
        palette.erase(palette.end() - 2);
        poly.RemoveRoot();
        Recompute(pass);
    }
}
