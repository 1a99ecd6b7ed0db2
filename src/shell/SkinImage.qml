import QtQuick
import Velari.Shell

// A picture of the skin at its size in points (the picture itself has the screen's pixels).
Image {
    property string key
    source: key !== "" ? "image://skin/" + key : ""
    width: Theme.imageSize(key).width
    height: Theme.imageSize(key).height
}
