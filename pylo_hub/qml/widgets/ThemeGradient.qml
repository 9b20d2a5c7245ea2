import QtQuick
import Pylo.Hub

// The theme's card background gradient, for a Rectangle's `gradient`. A box draws one way only,
// so the gradient runs along whichever axis its two ends are further apart on.
Gradient {
    orientation: Math.abs(Theme.ext.gradientEnd.x - Theme.ext.gradientBegin.x)
                 > Math.abs(Theme.ext.gradientEnd.y - Theme.ext.gradientBegin.y) ? Gradient.Horizontal
                                                                                 : Gradient.Vertical
    GradientStop { position: 0; color: Theme.ext.gradientFrom }
    GradientStop { position: 1; color: Theme.ext.gradientTo }
}
