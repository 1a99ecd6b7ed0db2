import QtQuick
import QtQuick.Controls
import Velari.Shell
import Velari.Discovery

// The event's map: tiles as they arrive, the event's marker with its callout, the user's dot with
// its accuracy, drag to move, wheel / pinch / buttons to zoom. White without a position.
Rectangle {
    id: view
    required property MapController controller
    readonly property VELMapView map: controller.mapView
    color: "white"

    Item {
        id: area
        objectName: "mapArea"
        visible: view.map !== null
        anchors.fill: parent
        clip: true
        onWidthChanged: if (view.map) view.map.setViewport(width, height)
        onHeightChanged: if (view.map) view.map.setViewport(width, height)
        Component.onCompleted: if (view.map) view.map.setViewport(width, height)
        Connections {
            target: view.controller
            function onMapViewChanged() { if (view.map) view.map.setViewport(area.width, area.height) }
        }

        Rectangle { anchors.fill: parent; color: "#f2efe9" }
        // Tiles, the user and the markers on one layer: a pan moves the layer alone.
        Item {
            id: layer
            objectName: "mapLayer"
            x: view.map ? view.map.layerOffset.x : 0
            y: view.map ? view.map.layerOffset.y : 0
            MapTileLayer {
                objectName: "mapTiles"
                model: view.map ? view.map.tileModel : null
            }
            // The user: the accuracy circle and the dot.
            Rectangle {
                objectName: "userAccuracy"
                visible: view.map !== null && view.map.hasUserLocation
                readonly property real r: view.map ? view.map.userAccuracyPixels : 0
                x: (view.map ? view.map.userPoint.x : 0) - r
                y: (view.map ? view.map.userPoint.y : 0) - r
                width: 2 * r; height: 2 * r; radius: r
                color: Qt.rgba(0.2, 0.5, 1, 0.15)
                border.color: Qt.rgba(0.2, 0.5, 1, 0.5)
            }
            Rectangle {
                objectName: "userDot"
                visible: view.map !== null && view.map.hasUserLocation
                x: (view.map ? view.map.userPoint.x : 0) - 8
                y: (view.map ? view.map.userPoint.y : 0) - 8
                width: 16; height: 16; radius: 8
                color: "#2f7bf5"
                border.color: "white"; border.width: 3
            }
            Repeater {
                model: view.map ? view.map.placeMarks : []
                Item {
                    id: marker
                    required property var modelData
                    required property int index
                    readonly property point at: view.map.markerPoints[index] ?? Qt.point(-1e6, -1e6)
                    objectName: "marker" + index
                    x: at.x; y: at.y
                    MouseArea {
                        x: -16; y: -38; width: 32; height: 40
                        onClicked: view.map.selectPlaceMark(marker.index)
                    }
                    // The pin and its callout.
                    Item {
                        x: -130; y: -90; width: 260; height: 90
                        // The pin: its point on the place.
                        Rectangle {
                            x: 118; y: 56; width: 24; height: 24; radius: 12
                            color: "#d9534f"; border.color: "white"; border.width: 2
                            Rectangle { anchors.centerIn: parent; width: 8; height: 8; radius: 4; color: "white" }
                        }
                        Rectangle { x: 129; y: 78; width: 2; height: 12; color: "#d9534f" }
                        Rectangle {
                            objectName: "callout"
                            visible: view.map.selectedIndex === marker.index
                            width: Math.min(260, Math.max(title.implicitWidth, subtitle.implicitWidth) + 20)
                            height: 48
                            x: (parent.width - width) / 2; y: 2
                            radius: 6
                            color: "white"
                            border.color: "#cccccc"
                            Text {
                                id: title
                                x: 10; y: 6; width: parent.width - 20
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                text: marker.modelData.name
                                font: Theme.font("FontNormalBoldKey")
                                color: Theme.color("ColorGray_34_Key")
                            }
                            Text {
                                id: subtitle
                                x: 10; y: 26; width: parent.width - 20
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                text: marker.modelData.address
                                font: Theme.font("FontSmallKey")
                                color: Theme.color("ColorGray_170_Key")
                            }
                        }
                    }
                }
            }
        }
        DragHandler {
            id: drag
            target: null
            property point last
            // From where the finger went down: the drag threshold's points move the map too.
            onActiveChanged: last = centroid.pressPosition
            onCentroidChanged: {
                if (!active)
                    return
                view.map.pan(centroid.position.x - last.x, centroid.position.y - last.y)
                last = centroid.position
            }
        }
        WheelHandler {
            target: null
            onWheel: (event) => view.map.wheel(event.angleDelta.y, point.position.x, point.position.y)
        }
        PinchHandler {
            target: null
            property real applied: 1
            onActiveChanged: applied = 1
            onActiveScaleChanged: {
                if (activeScale > applied * 1.6) {
                    view.map.zoomIn(centroid.position.x, centroid.position.y)
                    applied *= 2
                } else if (activeScale < applied / 1.6) {
                    view.map.zoomOut(centroid.position.x, centroid.position.y)
                    applied /= 2
                }
            }
        }
        Column {
            anchors.right: parent.right
            anchors.bottom: attribution.top
            anchors.margins: 10
            spacing: 6
            Button {
                objectName: "zoomInButton"
                width: 36; height: 36
                text: "+"
                onClicked: view.map.zoomIn(area.width / 2, area.height / 2)
            }
            Button {
                objectName: "zoomOutButton"
                width: 36; height: 36
                text: "−"
                onClicked: view.map.zoomOut(area.width / 2, area.height / 2)
            }
        }
        Text {
            id: attribution
            objectName: "attribution"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 4
            textFormat: Text.PlainText
            text: view.map ? view.map.attribution : ""
            font.pixelSize: 10
            color: "#555555"
            style: Text.Outline
            styleColor: "white"
        }
    }
}
