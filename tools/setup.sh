# Shared by ./run, ./test and bench/run: the Debian packages the build needs (the one list), their
# installation when missing, and the out-of-tree build.

QVR_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libalglib-dev libpugixml-dev rapidjson-dev libcurl4-openssl-dev libcpp-httplib-dev
  qt6-base-dev libpng-dev fonts-liberation adwaita-icon-theme
  libgtest-dev libgmock-dev libbenchmark-dev openssl
  xvfb xauth xdotool
  desktop-file-utils appstream dpkg-dev shared-mime-info libglib2.0-bin groff-base
)

qvr_install_packages() {
  local missing=() p
  for p in "${QVR_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]} == 0)) && return 0
  echo "Installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# qvr_build DIR [cmake options...]
qvr_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}
