import QtQuick
import QtQuick.Controls.Basic
import Velari.Shell

// A band above or below a list's rows: label, spinner and picture as its state says.
Item {
    id: band
    required property VELBandView view
    x: view.frame.x
    y: view.frame.y
    width: view.frame.width
    height: view.frame.height
    visible: !view.hidden

    Text {
        textFormat: Text.PlainText
        anchors.fill: parent
        visible: !band.view.labelHidden
        text: band.view.labelText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: band.view.labelColorKey ? Theme.color(band.view.labelColorKey) : "grey"
        font: Theme.font(band.view.labelFontKey)
    }
    BusyIndicator {
        x: band.view.spinnerFrame.x
        y: band.view.spinnerFrame.y
        width: band.view.spinnerFrame.width
        height: band.view.spinnerFrame.height
        padding: 0
        running: band.view.spinnerAnimating
        visible: running
    }
    Image {
        anchors.centerIn: parent
        visible: band.view.imageKey !== "" && !band.view.imageHidden
        source: visible ? "image://skin/" + band.view.imageKey : ""
    }
}
