import QtQuick
import Pylo.Hub

// The colour of a lesson type from the theme's own values.
QtObject {
    function of(key) {
        switch (key) {
        case "lecture": return Theme.ext.lectureColor
        case "practice": return Theme.ext.practiceColor
        case "laboratory": return Theme.ext.labColor
        case "exam": return Theme.ext.examColor
        case "consultation": return Theme.ext.consultColor
        default: return Theme.ext.otherColor
        }
    }
}
